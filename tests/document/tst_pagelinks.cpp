// The page's local addresses checked on the real editor: a broken one
// underlined with its message, the note for a page without a file, and the
// result kept current as the page moves and its folders change.
#include "core/check/linkcheck.h"
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/pagechecker.h"
#include "support/filebytes.h"
#include "support/pagecheckfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

namespace {

QString plain(const QString &toolTip)
{
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

} // namespace

class TstPageLinks : public QObject, private PageCheckFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        QVERIFY(m_site.isValid());
        QDir(m_site.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_site.filePath(QStringLiteral("img"))));
        QVERIFY(writeBytes(m_site.filePath(QStringLiteral("img/garden.jpg")), "x"));
        m_pageFile = m_site.filePath(QStringLiteral("page.html"));
        QVERIFY(setUp());
        m_checker->setPageFileSource([this] { return m_pageFile; });
    }
    void cleanup() { tearDown(); }

    QString toolTipOver(qsizetype index)
    {
        const long position = long(m_document->bytePosition(index));
        return m_checker->toolTipAt(int(send(B::SCI_POINTXFROMPOSITION, 0, position)) + 1,
                                    int(send(B::SCI_POINTYFROMPOSITION, 0, position)) + 2);
    }

    // Among Tidy's problems, in text order: the underline, the marker, the
    // tool tip that says where it looked, and F8 going there.
    void brokenPictureShown()
    {
        const QString page = pageWith(QStringLiteral("<IMG SRC=\"img/garden.jpg\" ALT=\"g\">\r\n<BLINKY>x</BLINKY>\r\n"
                                                     "<IMG SRC=\"img/gone.jpg\" ALT=\"x\">"));
        openAndWait(page);
        const qsizetype gone = page.indexOf(QStringLiteral("img/gone.jpg"));
        const qsizetype there = page.indexOf(QStringLiteral("img/garden.jpg"));
        QVERIFY(underlined(gone) && underlined(gone + 11) && !underlined(gone + 12) && !underlined(gone - 1));
        QVERIFY(!underlined(there));
        QCOMPARE(m_checker->problems().size(), 2);
        QCOMPARE(m_checker->problems()[0].kind, PageProblem::Kind::UnknownElement);
        QCOMPARE(m_checker->problems()[1].kind, PageProblem::Kind::MissingFile);
        QVERIFY(marked(send(B::SCI_LINEFROMPOSITION, long(m_document->bytePosition(gone)))));
        const QString message =
            LinkCheck::missingText(QStringLiteral("img/gone.jpg"), m_site.filePath(QStringLiteral("img/gone.jpg")));
        QCOMPARE(plain(toolTipOver(gone + 3)), message);
        QVERIFY(m_checker->note().isEmpty());
        m_document->SetSelectionStart(page.indexOf(QStringLiteral("</BLINKY>")));
        m_checker->NextProblem();
        QCOMPARE(m_document->selectionStart(), gone);
        // Typed right: gone after the next check.
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        m_document->SetSelectionStart(gone + 4);
        m_document->SetSelectionLength(4);
        m_document->ReplaceSelection(QStringLiteral("garden"));
        QVERIFY(checked.wait(5000));
        QCOMPARE(m_checker->problems().size(), 1);
        QVERIFY(!underlined(gone));
    }

    // Without a file, relative addresses are not looked up, and the margin
    // says so once; a page with none has no note.
    void unsavedPage()
    {
        m_pageFile.clear();
        openAndWait(pageWith(QStringLiteral("<IMG SRC=\"img/gone.jpg\" ALT=\"x\"><IMG SRC=\"nope.png\" ALT=\"y\">")));
        QVERIFY(m_checker->problems().isEmpty());
        QCOMPARE(m_checker->noteShown(), LinkCheck::unsavedText());
        QCOMPARE(plain(noteToolTip()), LinkCheck::unsavedText());
        QCOMPARE(m_checker->status(), PageCheck::Status::Checked);
        openAndWait(PageTemplates::NewPage());
        QVERIFY(m_checker->note().isEmpty());
        QCOMPARE(m_document->Text1()->marginWidth(PageChecker::kNoteMargin), 0);
        // Saved, the page's addresses are looked up.
        openAndWait(pageWith(QStringLiteral("<IMG SRC=\"img/gone.jpg\" ALT=\"x\">")));
        QVERIFY(m_checker->problems().isEmpty());
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        m_pageFile = m_site.filePath(QStringLiteral("page.html"));
        m_checker->recheckLinks();
        QVERIFY(checked.wait(5000));
        QCOMPARE(m_checker->problems().size(), 1);
        QVERIFY(m_checker->note().isEmpty());
    }

    // Written somewhere else, the same addresses lead somewhere else.
    void savedElsewhere()
    {
        const QString page = pageWith(QStringLiteral("<IMG SRC=\"img/garden.jpg\" ALT=\"g\">"));
        openAndWait(page);
        QVERIFY(m_checker->problems().isEmpty());
        QVERIFY(QDir().mkpath(m_site.filePath(QStringLiteral("elsewhere"))));
        m_pageFile = m_site.filePath(QStringLiteral("elsewhere/page.html"));
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        m_checker->recheckLinks();
        QVERIFY(checked.wait(5000));
        QCOMPARE(m_checker->problems().size(), 1);
        QVERIFY(m_checker->problems()[0].message.contains(m_site.filePath(QStringLiteral("elsewhere/img/garden.jpg"))));
    }

    // A file that goes away or comes while the page is open: its folder is
    // watched, and the underline follows with no edit.
    void folderChanges()
    {
        const QString page =
            pageWith(QStringLiteral("<IMG SRC=\"img/garden.jpg\" ALT=\"g\"><IMG SRC=\"img/new/sun.png\" "
                                    "ALT=\"s\">"));
        openAndWait(page);
        QCOMPARE(m_checker->problems().size(), 1);
        QVERIFY(m_checker->watchedFolders().contains(m_site.filePath(QStringLiteral("img"))));
        const qsizetype garden = page.indexOf(QStringLiteral("img/garden.jpg"));
        const qsizetype sun = page.indexOf(QStringLiteral("img/new/sun.png"));
        QVERIFY(underlined(sun));

        QVERIFY(QFile::remove(m_site.filePath(QStringLiteral("img/garden.jpg"))));
        QTRY_VERIFY_WITH_TIMEOUT(underlined(garden), 5000);
        QCOMPARE(m_checker->problems().size(), 2);

        // A folder made, then the picture in it: the new folder is watched in turn.
        QVERIFY(QDir().mkpath(m_site.filePath(QStringLiteral("img/new"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->watchedFolders().contains(m_site.filePath(QStringLiteral("img/new"))),
                                 5000);
        QVERIFY(writeBytes(m_site.filePath(QStringLiteral("img/new/sun.png")), "x"));
        QTRY_VERIFY_WITH_TIMEOUT(!underlined(sun), 5000);
        QVERIFY(writeBytes(m_site.filePath(QStringLiteral("img/garden.jpg")), "x"));
        QTRY_VERIFY_WITH_TIMEOUT(!underlined(garden), 5000);
        QVERIFY(m_checker->problems().isEmpty());
        QVERIFY(!m_document->isModified());

        // Folders no address names any more are let go.
        openAndWait(pageWith(QStringLiteral("<P>nothing</P>")));
        QVERIFY(m_checker->watchedFolders().isEmpty());
    }

private:
    QTemporaryDir m_site;
    QString m_pageFile;
};

QTEST_MAIN(TstPageLinks)
#include "tst_pagelinks.moc"
