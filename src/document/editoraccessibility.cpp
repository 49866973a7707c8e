/*
 * Chooses which accessible object Qt gets for an editor widget. install() registers a factory and
 * an observer; the observer passes a change of state to assistiveTechnologyChanged(), which sets
 * the flag the factory reads. Accessibles built under the old state are dropped only when the
 * state turns active.
 */
#include "document/editoraccessibility.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>

namespace {

bool s_assistiveTechnology = false;

// Returning null sends Qt on to the next installed factory.
QAccessibleInterface *plainEditorAccessible(const QString & /*className*/, QObject *object)
{
    if (s_assistiveTechnology)
        return nullptr; // the component's full text bridge answers
    auto *editor = qobject_cast<QsciScintillaBase *>(object);
    if (!editor)
        return nullptr;
    return new QAccessibleWidget(editor, QAccessible::EditableText);
}

class ActivationObserver : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override { EditorAccessibility::assistiveTechnologyChanged(active); }
};

} // namespace

void EditorAccessibility::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    s_assistiveTechnology = QAccessible::isActive();
    QAccessible::installFactory(plainEditorAccessible);
    // Static because Qt keeps only the pointer.
    static ActivationObserver observer;
    QAccessible::installActivationObserver(&observer);
}

void EditorAccessibility::assistiveTechnologyChanged(bool active)
{
    // Set before the sweep below, since a query there may build an accessible through the factory.
    s_assistiveTechnology = active;
    if (!active)
        return;
    // Plain accessibles made while nothing listened stay cached; drop them so
    // the next query builds the full bridge.
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (!qobject_cast<QsciScintillaBase *>(widget))
            continue;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
            iface && !iface->textInterface())
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}
