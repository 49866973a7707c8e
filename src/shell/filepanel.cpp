#include "shell/filepanel.h"

#include "core/editordocument.h"
#include "core/userprompts.h"

#include <QComboBox>
#include <QFrame>
#include <QListView>
#include <QTabBar>
#include <QTreeView>

FilePanel::FilePanel(QWidget *clientArea, EditorDocument &document, UserPrompts &prompts,
                     std::function<QString()> pageFileName)
    : QObject(clientArea)
    , m_document(document)
    , m_prompts(prompts)
    , m_pageFileName(std::move(pageFileName))
    , m_tabStrip1(new QTabBar(clientArea))
    , m_tabPage(new QFrame(clientArea))
    , m_drive1(new QComboBox(clientArea))
    , m_dir1(new QTreeView(clientArea))
    , m_file1(new QListView(clientArea))
{
    m_tabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip1->addTab(QStringLiteral("Images"));
    m_tabStrip1->addTab(QStringLiteral(" HTML Files"));
    m_tabStrip1->addTab(QStringLiteral("Other Files"));
    m_tabStrip1->setAccessibleName(QStringLiteral("File types"));
    static_cast<QFrame *>(m_tabPage)->setFrameShape(QFrame::StyledPanel);
    m_drive1->setObjectName(QStringLiteral("Drive1"));
    m_drive1->setAccessibleName(QStringLiteral("Drive"));
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setAccessibleName(QStringLiteral("Folders"));
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setAccessibleName(QStringLiteral("Files"));
}

void FilePanel::Form_Load() {}
