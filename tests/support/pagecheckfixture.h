#pragma once

#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/pagechecker.h"

#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

// The start-up page with `body` in place of its empty body lines.
inline QString pageWith(const QString &body)
{
    QString page = PageTemplates::StartupPage();
    const QString bodyTag = QStringLiteral("<BODY>\r\n");
    page.insert(page.indexOf(bodyTag) + bodyTag.size(), body + QStringLiteral("\r\n"));
    return page;
}

// The page check on the real editor in a shown window of its own, and how a
// test reads what it put on the editor (underline, margin marker, the note's
// tool tip). A test class derives from it after QObject, calls setUp() in its
// init and tearDown() in its cleanup.
class PageCheckFixture
{
protected:
    using B = QsciScintillaBase;

    // False when the window never came up.
    bool setUp()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_document = new EditorDocument(m_window.get());
        m_document->Text1()->setGeometry(0, 0, 900, 600);
        m_checker = std::make_unique<PageChecker>(*m_document);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    void tearDown()
    {
        m_checker.reset();
        m_window.reset();
    }

    // The page as a user would open it, and the check that follows by itself.
    void openAndWait(const QString &text)
    {
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        m_document->startDocumentText(text);
        QVERIFY(checked.wait(5000));
    }

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0)
    {
        return m_document->Text1()->SendScintilla(message, wParam, lParam);
    }
    bool underlined(qsizetype index)
    {
        return send(B::SCI_INDICATORVALUEAT, m_checker->indicator(), long(m_document->bytePosition(index))) != 0;
    }
    bool marked(long line) { return (send(B::SCI_MARKERGET, line) & (1 << m_checker->marker())) != 0; }
    // The tool tip over the margin's note, on the first line.
    QString noteToolTip()
    {
        QsciScintilla *editor = m_document->Text1();
        return m_checker->toolTipAt(editor->marginWidth(0) + editor->marginWidth(PageChecker::kMarkerMargin) + 2, 2);
    }

    std::unique_ptr<QWidget> m_window;
    EditorDocument *m_document = nullptr;
    std::unique_ptr<PageChecker> m_checker;
};
