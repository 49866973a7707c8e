#pragma once

#include "core/search/findcommands.h"
#include "document/findreplace.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UserPrompts;

// The "Search & Replace" window. Modeless and without an owner; its close box
// destroys it (FindReplace creates it afresh and keeps SearchPos meanwhile).
class FrmFind : public QDialog, private Search::Dialog
{
    Q_OBJECT

public:
    FrmFind(Search::State &state, Search::Editor &editor, UserPrompts &prompts);
    ~FrmFind() override;

    // How FindReplace makes the window: created, then centred on its screen.
    static FindReplace::DialogFactory creator(UserPrompts &prompts);

    // Places the window in the middle of its screen; done once, when created.
    void centreOnScreen();

    QLabel *Label2() const { return m_label2; }
    QLineEdit *Text1() const { return m_text1; }
    QLabel *Label1() const { return m_label1; }
    QLineEdit *Text2() const { return m_text2; }
    QPushButton *FindButton() const { return m_findButton; }
    QPushButton *FindNextButton() const { return m_findNextButton; }
    QPushButton *ReplaceButton() const { return m_replaceButton; }
    QPushButton *ReplaceAllButton() const { return m_replaceAllButton; }
    QPushButton *Command5() const { return m_command5; }
    QCheckBox *Check1() const { return m_check1; }

    void FindButton_Click();
    void FindNextButton_Click();
    void ReplaceButton_Click();
    void ReplaceAllButton_Click();
    void Command5_Click();

    // Esc presses Cancel.
    void reject() override;
    // Hidden (Cancel, the close box) while it is the active window: the main
    // window becomes active again, its focus where it was.
    void setVisible(bool visible) override;

protected:
    // The close box destroys the window rather than hiding it.
    void closeEvent(QCloseEvent *event) override;

private:
    void showMessage(const QString &text) override;
    void setReplaceButtonsEnabled(bool enabled) override;
    void hideDialog() override;

    void guarded(void (*button)(Search::State &, Search::Editor &, Search::Dialog &, const Search::Press &));
    // The find text, the replacement and the comparison, read once per press.
    Search::Press press() const;

    Search::State &m_state;
    Search::Editor &m_editor;
    UserPrompts &m_prompts;

    QLabel *m_label2;
    QLineEdit *m_text1;
    QLabel *m_label1;
    QLineEdit *m_text2;
    QPushButton *m_findButton;
    QPushButton *m_findNextButton;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
    QPushButton *m_command5;
    bool m_mainWindowActivated = false;
    QCheckBox *m_check1;
};
