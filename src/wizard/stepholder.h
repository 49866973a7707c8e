#pragma once

#include <QList>
#include <QPointer>

#include <functional>

// One wizard window through its lifecycle: not loaded, loaded and hidden,
// loaded and shown. Unloading forgets the window at once and lets Qt destroy
// it when control is back in the event loop, because the window's own button
// or close box is usually what asks for the unload.
template<typename Window> class StepHolder
{
public:
    using Factory = std::function<Window *()>;

    explicit StepHolder(Factory factory)
        : m_factory(std::move(factory))
    { }
    ~StepHolder() { destroy(); }
    StepHolder(const StepHolder &) = delete;
    StepHolder &operator=(const StepHolder &) = delete;

    Window *window() const { return m_window; }
    bool isLoaded() const { return m_window != nullptr; }
    bool isShown() const { return m_window && m_window->isVisible(); }

    // Creates the window with its initial values and runs its load handler;
    // nothing if it is loaded already.
    Window &load()
    {
        if (!m_window) {
            m_window = m_factory();
            m_window->Form_Load();
        }
        return *m_window;
    }

    void show()
    {
        Window &window = load();
        window.show();
        window.activateWindow();
    }

    void hide()
    {
        if (m_window)
            m_window->hide();
    }

    void unload()
    {
        Window *window = m_window;
        if (!window)
            return;
        m_window = nullptr;
        window->hide();
        m_leaving.removeAll(nullptr);
        m_leaving.append(window);
        window->deleteLater();
    }

    // Unloads and destroys at once, for when the program ends.
    void destroy()
    {
        unload();
        for (const QPointer<Window> &window : std::as_const(m_leaving))
            delete window.data();
        m_leaving.clear();
    }

private:
    Factory m_factory;
    Window *m_window = nullptr;
    QList<QPointer<Window>> m_leaving;
};
