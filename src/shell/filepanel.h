#pragma once

#include <QObject>

#include <functional>

class EditorDocument;
class UserPrompts;
class QComboBox;
class QListView;
class QTabBar;
class QTreeView;
class QWidget;

// The drives, folders and files beside the editor. The four controls are
// children of the main window's client area; the main window places them.
// Not built yet: the lists stay empty until the file-panel work lands.
class FilePanel : public QObject
{
    Q_OBJECT

public:
    FilePanel(QWidget *clientArea, EditorDocument &document, UserPrompts &prompts,
              std::function<QString()> pageFileName);

    QTabBar *TabStrip1() const { return m_tabStrip1; }
    QComboBox *Drive1() const { return m_drive1; }
    QTreeView *Dir1() const { return m_dir1; }
    QListView *File1() const { return m_file1; }
    // The widget behind the lists that draws the tab strip's page area.
    QWidget *tabPage() const { return m_tabPage; }

    // The panel's part of the main window's load: start drive, folder and pattern.
    void Form_Load();

private:
    EditorDocument &m_document;
    UserPrompts &m_prompts;
    std::function<QString()> m_pageFileName;
    QTabBar *m_tabStrip1;
    QWidget *m_tabPage;
    QComboBox *m_drive1;
    QTreeView *m_dir1;
    QListView *m_file1;
};
