#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace nv {

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };

// Read-only look-ups in place of the Windows registry.
class Registry
{
public:
    virtual ~Registry() = default;
    // The value's text; nothing when the key or the value does not exist. An empty name asks for
    // the key's default value. Keys and names match without regard to case.
    virtual std::optional<QString> read(RegRoot root, const QString &key,
                                        const QString &name) const = 0;
};

// Answers kept in an INI file: one section per key, named with its root
// ("HKEY_CLASSES_ROOT\.htm"), one entry per value, "@" for the default value.
class FileRegistry final : public Registry
{
public:
    explicit FileRegistry(QString path);
    std::optional<QString> read(RegRoot root, const QString &key,
                                const QString &name) const override;

private:
    QString m_path;
};

// The desktop's answers: ".htm" is associated with the default web browser (its desktop entry's
// name), whose "shell\open\command" is its Exec line with the file field code turned into
// "%1"; ".swf" files have the content type of Flash movies, which the built-in player handles.
class DesktopRegistry final : public Registry
{
public:
    std::optional<QString> read(RegRoot root, const QString &key,
                                const QString &name) const override;

    // An Exec line of a desktop entry as a Windows open command.
    static QString execToOpenCommand(const QString &exec);
};

// NV_REGISTRY_FILE names an answers file; without it the desktop answers.
std::unique_ptr<Registry> systemRegistry();

QString rootName(RegRoot root);

// The value's text, at most 256 characters; empty when it cannot be read.
QString LeerRegistro(const Registry &registry, RegRoot root, const QString &key,
                     const QString &name);

} // namespace nv
