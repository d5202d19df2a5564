#pragma once

#include "player/viewers/bookprompts.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QPrinter;
class QScrollArea;

namespace nv {
class TNVButton;
class TNVPanel;
} // namespace nv

namespace nv::player {

// The picture itself: drawn into the place the viewer gives it, scaled while painting, so a
// large picture is never held twice.
class TImagen final : public QWidget
{
    Q_OBJECT
public:
    explicit TImagen(QWidget *parent = nullptr);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    void setTarget(const QRect &target); // in this widget's coordinates
    QRect target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QRect m_target;
};

// The image viewer: one picture, borderless and maximised, fitted or at double size, with a
// bottom bar to close, print and save a copy.
class TdlgShowImage final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgShowImage)

public:
    explicit TdlgShowImage(QWidget *parent = nullptr);
    ~TdlgShowImage() override;

    QScrollArea *Scroll;
    TImagen *Imagen;
    TNVPanel *Panel3;
    TNVPanel *Panel4;
    TNVButton *btnCerrar;
    TNVButton *btnImprimir;
    TNVButton *NVButton1; // save
    TNVButton *btnZoom;
    QPlainTextEdit *texto;

    // The print and save dialogs; given by tests.
    Prompts *prompts = &bookPrompts();
    // The folder the save dialog opens in.
    static QString saveFolder();
    // The printing notice; a window of its own when null.
    QPointer<QWidget> printingNotice;

    // Loads the picture; raises nv::Error when it cannot be read.
    void load(const QString &path, const QString &caption);
    QString path() const { return m_path; }
    bool zoomed() const { return m_zoom; }

    void btnCompletaClick();
    void ScrollResize();
    void btnImprimirClick();
    void NVButton1Click();
    void btnCerrarClick();

    // Where a picture of `bitmap` size goes on a page of `page` size, by the printing arithmetic.
    static QRect printRect(QSize bitmap, QSize page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_path;
    bool m_zoom = false;
};

// Shows a picture file in the viewer, modally; a picture that cannot be read raises nv::Error
// before any window shows.
void MostrarImagen(const QString &path, const QString &caption, QWidget *printingNotice = nullptr);

} // namespace nv::player
