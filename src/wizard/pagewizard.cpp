#include "wizard/pagewizard.h"

#include "document/editordocument.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

PageWizard::PageWizard(EditorDocument &document, UserPrompts &prompts, QWidget *centreOver)
    : m_document(document)
    , m_prompts(prompts)
    , m_centreOver(centreOver)
    , m_step1([this] { return createStep(m_step1); })
    , m_step2([this] { return createStep(m_step2); })
    , m_step3([this] { return createStep(m_step3); })
{ }

PageWizard::~PageWizard() { closeAll(); }

template<typename Window> Window *PageWizard::createStep(StepHolder<Window> &holder)
{
    auto *window = new Window(*this);
    window->setOnCloseBox([&holder] { holder.unload(); });

    // The steps name no owner; they open centred over the main window when it
    // is on screen, else over the screen.
    const QWidget *mainWindow = m_centreOver.data();
    QRect area;
    if (mainWindow && mainWindow->isVisible())
        area = mainWindow->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(area.center());
        // Kept on the screen, its top left first, so that over a window near an
        // edge or on a small screen the step's title and first fields stay in reach.
        const QScreen *screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect avail = screen->availableGeometry();
            frame.moveLeft(std::max(avail.left(), std::min(frame.left(), avail.right() + 1 - frame.width())));
            frame.moveTop(std::max(avail.top(), std::min(frame.top(), avail.bottom() + 1 - frame.height())));
        }
        window->move(frame.topLeft());
    }
    return window;
}

void PageWizard::ShowWizard()
{
    m_step1.load();
    m_step1.show();
}

void PageWizard::closeAll()
{
    m_step1.destroy();
    m_step2.destroy();
    m_step3.destroy();
}

WizardAnswers PageWizard::answers()
{
    WizardAnswers answers;
    m_step1.load().readAnswers(answers);
    m_step2.load().readAnswers(answers);
    m_step3.load().readAnswers(answers);
    return answers;
}
