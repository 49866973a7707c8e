/*
 * Chooses which accessible Qt gets for an editor widget and replaces it when assistive technology
 * starts. The first install registers a factory and an activation observer with Qt; both work on
 * one flag, seeded at install and updated by the observer. The factory reads the flag only when Qt
 * asks for an interface, so the ones Qt has cached must be deleted once the flag turns on. Events
 * leave through a single function, where a registered observer sees them before Qt does.
 */
#include "document/editoraccessibility.h"

#include "document/accessibleedits.h"
#include "document/editoraccessible.h"
#include "document/pageeditor.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

#include <utility>

namespace {

bool s_assistiveTechnology = false;

std::function<void(const QAccessibleEvent &)> &eventObserver()
{
    static std::function<void(const QAccessibleEvent &)> observer;
    return observer;
}

QAccessibleInterface *editorAccessible(const QString & /*className*/, QObject *object)
{
    auto *editor = qobject_cast<QsciScintillaBase *>(object);
    if (!editor)
        return nullptr;
    if (!s_assistiveTechnology)
        return new QAccessibleWidget(editor, QAccessible::EditableText);
    if (auto *page = qobject_cast<PageEditor *>(editor))
        return new EditorAccessible(page, page->document());
    return nullptr; // any other editor: the component's own bridge
}

class ActivationObserver : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override { EditorAccessibility::assistiveTechnologyChanged(active); }
};

} // namespace

void EditorAccessibility::install(PageEditor *editor)
{
    // Each editor needs its own record, so this stands before the guard that lets the rest run
    // once.
    new AccessibleEdits(editor);
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    s_assistiveTechnology = QAccessible::isActive();
    QAccessible::installFactory(editorAccessible);
    // Static because Qt keeps the pointer after this call returns.
    static ActivationObserver observer;
    QAccessible::installActivationObserver(&observer);
}

void EditorAccessibility::assistiveTechnologyChanged(bool active)
{
    s_assistiveTechnology = active;
    if (!active)
        return;
    // Plain accessibles made while nothing listened stay cached; drop them so
    // the next query builds the full one. The page editor's is built now, so
    // it follows the edits from the first keystroke on.
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (!qobject_cast<QsciScintillaBase *>(widget))
            continue;
        // A missing text interface marks a plain accessible; one that already has it is kept, with
        // its connections and the state it has told.
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
            iface && !iface->textInterface())
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        if (qobject_cast<PageEditor *>(widget))
            QAccessible::queryAccessibleInterface(widget);
    }
}

bool EditorAccessibility::assistiveTechnologyActive() { return s_assistiveTechnology; }

void EditorAccessibility::notify(QAccessibleEvent *event)
{
    if (const auto &observer = eventObserver())
        observer(*event);
    QAccessible::updateAccessibility(event);
}

void EditorAccessibility::setEventObserver(std::function<void(const QAccessibleEvent &)> observer)
{
    eventObserver() = std::move(observer);
}
