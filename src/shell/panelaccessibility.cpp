/*
 * Describes the tab strip and the drive list to assistive tools such as screen readers. install()
 * registers panelAccessible with Qt, which calls it when an object needs an interface; it answers
 * for TabStrip and DriveList and returns nullptr for other objects, leaving them to Qt. The strip
 * makes a TabAccessible for a tab when first asked, keeps its id in m_tabs and deletes it in its
 * own destructor. A tab child holds just the bar and an index, so it reports on whichever tab is
 * at that index now.
 */
#include "shell/panelaccessibility.h"

#include "shell/drivelist.h"
#include "shell/tabstrip.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

// The doubled form is parked as character 1 first, so that removing single "&" cannot touch it:
// "Cut && &Paste" ends as "Cut & Paste".
QString withoutAccessKey(QString text)
{
    // "&&" stands for one "&"; a single "&" only marks the access key.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// One tab of the strip; it has no object of its own.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TabAccessible(QTabBar *tabBar, int index)
        : m_tabBar(tabBar)
        , m_index(index)
    { }

    // The QPointer turns null when the bar is destroyed. The index is fixed: with three tabs,
    // removing the first leaves child 0 describing the former second tab, and child 2 becomes
    // invalid.
    bool isValid() const override { return m_tabBar && m_index < m_tabBar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_tabBar && m_tabBar->window() ? m_tabBar->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    // Looked up through the widget each time, so no pointer to the strip's interface is held here.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_tabBar.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            const QString name = m_tabBar->accessibleTabName(m_index);
            return name.isEmpty() ? withoutAccessKey(m_tabBar->tabText(m_index)).trimmed() : name;
        }
        case QAccessible::Description: return m_tabBar->tabToolTip(m_index);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // tabRect is in the bar's coordinates, while accessibility clients expect screen
        // coordinates.
        const QRect tab = m_tabBar->tabRect(m_index);
        return QRect(m_tabBar->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // Must come before the queries below, as the bar may be gone by now.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const bool current = m_tabBar->currentIndex() == m_index;
        s.selected = current;
        // Keyboard focus belongs to the bar as a whole, so its current tab is the one reported as
        // focused, in step with focusChild() of the strip.
        s.focused = current && m_tabBar->hasFocus();
        s.disabled = !m_tabBar->isTabEnabled(m_index);
        s.invisible = !m_tabBar->isVisible() || !m_tabBar->isTabVisible(m_index);
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller casts the void pointer straight to the type it asked for. The action
        // interface is the second base class, so the static_cast is needed to give the right
        // address.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (isValid() && actionName == pressAction())
            m_tabBar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> m_tabBar;
    int m_index;
};

// The strip: named as the program names it, its tabs as children.
class TabStripAccessible : public QAccessibleWidget
{
public:
    explicit TabStripAccessible(QTabBar *tabBar)
        : QAccessibleWidget(tabBar, QAccessible::PageTabList)
    { }
    // Tabs have no QObject whose end would clear their interfaces from Qt's cache, so the strip
    // has to remove them itself.
    ~TabStripAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar *tabBar() const { return static_cast<QTabBar *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return tabBar()->accessibleName();
        if (t == QAccessible::Value) {
            const int current = tabBar()->currentIndex();
            return current >= 0 ? withoutAccessKey(tabBar()->tabText(current)).trimmed() : QString();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return tabBar()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= tabBar()->count())
            return nullptr;
        // The same index gives the same interface again, which keeps its id stable and lets
        // indexOfChild compare pointers. The range check above comes first, so an entry beyond the
        // present tab count is not handed out.
        if (const auto it = m_tabs.constFind(index); it != m_tabs.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *tab = new TabAccessible(tabBar(), index);
        // Registering hands the interface over to Qt's cache; only the id is kept here.
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Searches the children made so far; an interface that did not come from child() gives -1.
        for (auto it = m_tabs.constBegin(); it != m_tabs.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int index = tabBar()->tabAt(tabBar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // An empty bar has the current index -1, for which child() returns nullptr.
        return tabBar()->hasFocus() ? child(tabBar()->currentIndex()) : nullptr;
    }

private:
    // Mutable because child() is const but fills it on demand.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

// The drive list: named as the program names it, the drive shown as its value,
// the drop-down list as its child.
class DriveListAccessible : public QAccessibleWidget
{
public:
    explicit DriveListAccessible(QComboBox *comboBox)
        : QAccessibleWidget(comboBox, QAccessible::ComboBox)
    { }

    QComboBox *comboBox() const { return static_cast<QComboBox *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return comboBox()->accessibleName();
        if (t == QAccessible::Value)
            return comboBox()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return comboBox()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && comboBox()->view() ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compares the objects behind the interfaces, since the view's interface is looked up from
        // Qt and not stored here.
        return child && comboBox()->view() && child->object() == comboBox()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        // Must agree with doAction: the two names added here open the list, and other names go to
        // the base class.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName == showMenuAction() || actionName == pressAction())
            comboBox()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface *panelAccessible(const QString & /*className*/, QObject *object)
{
    // The cast also matches subclasses. Qt takes ownership of the interface returned.
    if (auto *strip = qobject_cast<TabStrip *>(object))
        return new TabStripAccessible(strip);
    if (auto *drives = qobject_cast<DriveList *>(object))
        return new DriveListAccessible(drives);
    return nullptr;
}

} // namespace

void PanelAccessibility::install()
{
    // Later calls do nothing. The first has to come before Qt asks for an interface of either
    // control, because Qt keeps the one it has made and would not ask the factory again.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(panelAccessible);
}
