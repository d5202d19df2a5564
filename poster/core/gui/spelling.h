#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class QWebEngineContextMenuRequest;
class QWebEnginePage;
class QWebEngineProfile;

namespace nv::poster {

// Spanish spell checking in the editing area: the engine's checker with the dictionary built from
// hunspell-es, the user's own words beside it, and the on/off choice kept per user.
class TSpelling final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSpelling)

public:
    static TSpelling &instance();

    // Tells the engine where the dictionaries are; before it starts, else it looks beside the program only.
    static void prepare();

    // Turns the checker on the profile on or off as the user left it.
    void attach(QWebEngineProfile *profile);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    // Whether the Spanish dictionary was found.
    bool available() const;

    // Adds a word to the user's dictionary, in effect at once and kept for later runs. False, with
    // the reason in `error`, when it could not be kept.
    bool addWord(const QString &word, QString *error = nullptr);
    QStringList words() const;

    // At the head of a context menu: the suggestions for the misspelt word under the pointer and
    // "Añadir al diccionario"; nothing when the word is spelt right or checking is off.
    void addSuggestions(QMenu *menu, QWebEnginePage *page, QWebEngineContextMenuRequest *request);
    // "Revisar ortografía", checked while on.
    void addSwitch(QMenu *menu);

    // Where the user's words and dictionaries are kept.
    static QString userFolder();

Q_SIGNALS:
    // The dictionaries in use changed (a word added, checking turned on or off).
    void changed();

private:
    TSpelling();
    void apply();
    bool buildUserDictionary(QString *error);

    QWebEngineProfile *m_profile = nullptr;
    bool m_enabled = true;
    QString m_userDictionary; // the engine's name of the user's words, empty while there are none
};

} // namespace nv::poster
