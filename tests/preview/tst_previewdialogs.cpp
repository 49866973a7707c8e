// The previewed page's script dialogs, on the real browser engine: shown inside
// the preview window, answered there, a few in a row at most, and never in the
// way of the editor or of closing the preview.
#include "enginetest.h"

#include "document/editordocument.h"
#include "preview/frmbrowser.h"
#include "preview/mdiform1.h"
#include "preview/pagepreview.h"
#include "preview/previewdialog.h"
#include "preview/previewpage.h"
#include "support/editorfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace {

using Answer = std::function<void(PreviewDialog *)>;

QByteArray scriptPage(const QByteArray &script)
{
    return "<html><head><title>start</title></head><body><p>page</p><script>" + script + "</script></body></html>";
}

void clickOk(PreviewDialog *dialog) { dialog->okButton()->click(); }

// Answers the dialogs the preview shows, one action each, from inside the
// event loop that waits for the answer (the test's own code cannot run until
// that loop has returned); a dialog beyond the actions is cancelled, so a test
// that sees more than it expects fails rather than waits for ever.
class DialogAnswers : public QObject
{
public:
    DialogAnswers(PagePreview *preview, QList<Answer> answers)
        : m_preview(preview)
        , m_answers(std::move(answers))
    {
        connect(&m_poll, &QTimer::timeout, this, &DialogAnswers::look);
        m_poll.start(10);
    }

    int shown() const { return int(m_messages.size()); }
    QStringList messages() const { return m_messages; }

private:
    void look()
    {
        MDIForm1 *frame = m_preview->frame();
        PreviewDialog *dialog = frame ? frame->findChild<PreviewDialog *>() : nullptr;
        if (!dialog || !dialog->isVisible() || dialog == m_current)
            return;
        m_current = dialog;
        m_messages << dialog->findChild<QLabel *>(QStringLiteral("message"))->text();
        if (!m_answers.isEmpty())
            m_answers.takeFirst()(dialog);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    }

    PagePreview *m_preview;
    QList<Answer> m_answers;
    QPointer<PreviewDialog> m_current;
    QStringList m_messages;
    QTimer m_poll;
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class TstPreviewDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void alertLoopLeavesTheEditorUsable();
    void answers_data();
    void answers();
    void closingWhileADialogIsUp_data();
    void closingWhileADialogIsUp();
    void runAnsweredAtOnceUntilLoadedAgain();
    void noDialogOverTheProgramsOwnQuestion();
    void leavingThePageAsksInside();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    bool waitTitle(const QString &title) const;

    QTemporaryDir m_dir;
    std::unique_ptr<PagePreview> m_preview;
    std::unique_ptr<EditorFixture> m_editor;
};

void TstPreviewDialogs::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TstPreviewDialogs::init()
{
    m_editor = std::make_unique<EditorFixture>();
    m_editor->window->resize(400, 300);
    m_editor->document->Text1()->setGeometry(0, 0, 400, 300);
    m_editor->window->show();
    m_preview = std::make_unique<PagePreview>();
}

void TstPreviewDialogs::cleanup()
{
    m_preview.reset();
    m_editor.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TstPreviewDialogs::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return {};
    return path;
}

bool TstPreviewDialogs::waitTitle(const QString &title) const
{
    return EngineTest::waitUntil([&] {
        FrmBrowser *browser = m_preview->browser();
        return browser && browser->brwWebBrowser()->title() == title;
    });
}

// A page that asks without end: three alerts show inside the preview, modal to
// nothing, the editor takes keys meanwhile, then the page is answered at once
// and the preview closes.
void TstPreviewDialogs::alertLoopLeavesTheEditorUsable()
{
    QsciScintilla *text1 = m_editor->document->Text1();
    m_editor->document->startDocumentText(QString());
    bool checkedWhileUp = false;
    Answer typeThenOk = [&](PreviewDialog *dialog) {
        // Up inside the preview's frame, and no window of the program blocked.
        QCOMPARE(dialog->window(), m_preview->frame());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QGuiApplication::modalWindow());
        QTest::keyClicks(text1, QStringLiteral("typed"));
        QCOMPARE(m_editor->document->GetDocumentText(), QStringLiteral("typed"));
        checkedWhileUp = true;
        clickOk(dialog);
    };
    DialogAnswers answers(m_preview.get(), {typeThenOk, clickOk, clickOk});
    const QString path =
        writeFile(QStringLiteral("loop.html"), scriptPage("var n = 0; for (;;) alert('again ' + n++);"));
    m_preview->show(path);

    QVERIFY(EngineTest::waitUntil([&] { return answers.shown() == PageDialogLimit::kRunLength; }));
    QVERIFY(checkedWhileUp);
    QCOMPARE(answers.messages(), (QStringList{"again 0", "again 1", "again 2"}));
    // The loop runs on, answered at once: no further dialog shows.
    EngineTest::pause(1000);
    QCOMPARE(answers.shown(), PageDialogLimit::kRunLength);
    QVERIFY(!m_preview->frame()->findChild<PreviewDialog *>());
    QTest::keyClicks(text1, QStringLiteral(" more"));
    QCOMPARE(m_editor->document->GetDocumentText(), QStringLiteral("typed more"));

    QPointer<MDIForm1> frame = m_preview->frame();
    QVERIFY(frame->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame);
}

void TstPreviewDialogs::answers_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const Answer cancel = [](PreviewDialog *dialog) { dialog->cancelButton()->click(); };
    const Answer escape = [](PreviewDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
    const Answer typeAnn = [](PreviewDialog *dialog) {
        QCOMPARE(dialog->answerEdit()->text(), QStringLiteral("default"));
        dialog->answerEdit()->setText(QStringLiteral("Ann"));
        QTest::keyClick(dialog->answerEdit(), Qt::Key_Return);
    };
    const QByteArray confirm = "document.title = confirm('Sure?');";
    const QByteArray prompt = "document.title = String(prompt('Name?', 'default'));";
    QTest::newRow("alert waits for OK") << QByteArray("alert('Hi <b>there</b>'); document.title = 'after';")
                                        << Answer(clickOk) << "Hi <b>there</b>"
                                        << "after";
    QTest::newRow("confirm, OK") << confirm << Answer(clickOk) << "Sure?"
                                 << "true";
    QTest::newRow("confirm, Cancel") << confirm << cancel << "Sure?"
                                     << "false";
    QTest::newRow("confirm, Escape") << confirm << escape << "Sure?"
                                     << "false";
    QTest::newRow("prompt, typed and Enter") << prompt << typeAnn << "Name?"
                                             << "Ann";
    QTest::newRow("prompt, the default kept") << prompt << Answer(clickOk) << "Name?"
                                              << "default";
    QTest::newRow("prompt, Cancel") << prompt << cancel << "Name?"
                                    << "null";
}

void TstPreviewDialogs::answers()
{
    QFETCH(QByteArray, script);
    QFETCH(Answer, answer);
    QFETCH(QString, message);
    QFETCH(QString, title);
    DialogAnswers answers(m_preview.get(), {answer});
    m_preview->show(writeFile(QStringLiteral("answer.html"), scriptPage(script)));
    QVERIFY(waitTitle(title));
    QCOMPARE(answers.messages(), QStringList{message});
    QVERIFY(!m_preview->frame()->findChild<PreviewDialog *>());
}

// The preview goes while the page waits for an answer, by each way it can go;
// the engine still serves the next preview.
void TstPreviewDialogs::closingWhileADialogIsUp_data()
{
    QTest::addColumn<Answer>("close");
    QTest::newRow("the frame's close button") << Answer([this](PreviewDialog *) { m_preview->frame()->close(); });
    QTest::newRow("the preview's close button") << Answer([this](PreviewDialog *) { m_preview->browser()->close(); });
    QTest::newRow("the program ends") << Answer([this](PreviewDialog *) { m_preview->closeAll(); });
    QTest::newRow("the page loaded again")
        << Answer([this](PreviewDialog *) { m_preview->reload(m_dir.filePath(QStringLiteral("next.html"))); });
}

void TstPreviewDialogs::closingWhileADialogIsUp()
{
    QFETCH(Answer, close);
    writeFile(QStringLiteral("next.html"), scriptPage("document.title = 'next';"));
    {
        DialogAnswers answers(m_preview.get(), {close});
        m_preview->show(writeFile(QStringLiteral("asks.html"), scriptPage("document.title = confirm('Stay?');")));
        QVERIFY(EngineTest::waitUntil([&] { return answers.shown() == 1; }));
        QVERIFY(EngineTest::waitUntil(
            [&] { return !m_preview->frame() || !m_preview->frame()->findChild<PreviewDialog *>(); }));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_preview->browser()) {
        // Loaded again: the new page shows, not the answer to the old one.
        QVERIFY(waitTitle(QStringLiteral("next")));
    }

    DialogAnswers again(m_preview.get(), {clickOk});
    m_preview->show(writeFile(QStringLiteral("again.html"), scriptPage("document.title = confirm('Again?');")));
    QVERIFY(waitTitle(QStringLiteral("true")));
    QCOMPARE(again.messages(), QStringList{"Again?"});
}

// After three in a row the page's dialogs are answered at once (confirm with
// Cancel, prompt with nothing), until the program loads the page again.
void TstPreviewDialogs::runAnsweredAtOnceUntilLoadedAgain()
{
    DialogAnswers answers(m_preview.get(), {clickOk, clickOk, clickOk, clickOk});
    const QString path = writeFile(
        QStringLiteral("run.html"),
        scriptPage("for (var i = 0; i < 3; ++i) alert(i); document.title = confirm('c') + ',' + prompt('p');"));
    m_preview->show(path);
    QVERIFY(waitTitle(QStringLiteral("false,null")));
    QCOMPARE(answers.shown(), PageDialogLimit::kRunLength);
    m_preview->reload(path);
    QVERIFY(EngineTest::waitUntil([&] { return answers.shown() == 2 * PageDialogLimit::kRunLength; }));
    QCOMPARE(answers.messages(), (QStringList{"0", "1", "2", "0", "1", "2"}));
}

// A question of the program's own is up: the page cannot put its dialog over
// it (the program's answer would wait for the page's), and is answered at once.
void TstPreviewDialogs::noDialogOverTheProgramsOwnQuestion()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillmere"), QStringLiteral("Save?"), QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QVERIFY(QApplication::activeModalWidget());
    DialogAnswers answers(m_preview.get(), {clickOk});
    m_preview->show(writeFile(QStringLiteral("busy.html"), scriptPage("document.title = 'c' + confirm('x');")));
    QVERIFY(waitTitle(QStringLiteral("cfalse")));
    QCOMPARE(answers.shown(), 0);
}

// A page that asks before it is left, loaded again after a save: the question
// shows inside the preview; Cancel keeps the page, OK lets the new one in.
void TstPreviewDialogs::leavingThePageAsksInside()
{
    const Answer cancel = [](PreviewDialog *dialog) { dialog->cancelButton()->click(); };
    DialogAnswers answers(m_preview.get(), {cancel, clickOk});
    const QString path = writeFile(QStringLiteral("leave.html"),
                                   scriptPage("window.onbeforeunload = function (e) { e.preventDefault(); "
                                              "e.returnValue = 'stay'; return 'stay'; };"
                                              "document.onmousedown = function () { document.title = 'touched'; };"));
    m_preview->show(path);
    QVERIFY(waitTitle(QStringLiteral("start")));
    FrmBrowser *browser = m_preview->browser();
    // The engine asks only on a page the user has touched; the first clicks
    // may come before the page takes input.
    QWidget *surface = browser->brwWebBrowser()->focusProxy();
    QVERIFY(surface);
    for (int attempt = 0; attempt < 50 && browser->brwWebBrowser()->title() != QLatin1String("touched"); ++attempt) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        EngineTest::waitUntil([&] { return browser->brwWebBrowser()->title() == QLatin1String("touched"); }, 200);
    }
    QVERIFY(EngineTest::waitUntil([&] { return !browser->Busy() && !browser->timTimer().isActive(); }));
    const QString next = writeFile(QStringLiteral("left.html"), scriptPage("document.title = 'left';"));

    m_preview->reload(next);
    QVERIFY(EngineTest::waitUntil([&] { return answers.shown() == 1; }));
    // The page stays, and the preview is not left busy.
    QVERIFY(EngineTest::waitUntil([&] { return !browser->Busy() && !browser->timTimer().isActive(); }));
    QCOMPARE(browser->brwWebBrowser()->title(), QStringLiteral("touched"));
    QCOMPARE(browser->windowTitle(), QStringLiteral("touched"));
    m_preview->reload(next);
    // Asked again (apart from the page being left after it, so a failure
    // says which of the two did not happen).
    QVERIFY(EngineTest::waitUntil([&] { return answers.shown() == 2; }));
    QVERIFY(waitTitle(QStringLiteral("left")));
    QCOMPARE(answers.shown(), 2);
    QCOMPARE(answers.messages().first(), answers.messages().last());
}

int main(int argc, char *argv[]) { return EngineTest::main<TstPreviewDialogs>(argc, argv); }

#include "tst_previewdialogs.moc"
