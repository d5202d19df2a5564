#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

namespace nv::poster {

// A panel of the side channel with a caption bar that pops it open or pushes it closed.
class TCollapsiblePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCollapsiblePanel)

public:
    TCollapsiblePanel(const QString &caption, QWidget *content, QWidget *parent = nullptr);
    bool isOpen() const { return m_open; }
    void popOpen();   // emits popped
    void pushClosed();
    // Client height of a closed panel: its caption bar.
    static int closedHeight();

Q_SIGNALS:
    void popped(TCollapsiblePanel *panel);

private:
    QPushButton *m_bar;
    QWidget *m_content;
    bool m_open = false;
};

// The right-hand channel: a 10-pixel side bar that opens the stack of panels and keeps it open.
class TSideChannel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSideChannel)

public:
    explicit TSideChannel(QWidget *parent = nullptr);
    QList<TCollapsiblePanel *> panels() const { return m_panels; }
    void addPanel(TCollapsiblePanel *panel);
    bool isOpen() const { return m_open; }
    void open();
    int clientHeight() const;

Q_SIGNALS:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_stack;
    QPushButton *m_sideBar;
    QList<TCollapsiblePanel *> m_panels;
    bool m_open = false;
};

} // namespace nv::poster
