#pragma once

#include <QMainWindow>

class QMdiArea;

// The preview's frame: a top-level window whose workspace holds the preview
// window. It has no menu, no controls and no handlers of its own. With the
// preview maximised, its caption joins the frame's: "frame - [preview]".
class MDIForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit MDIForm1(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdiArea; }

private:
    QMdiArea *m_mdiArea;
};
