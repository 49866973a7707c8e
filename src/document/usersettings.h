#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

// What the program keeps between runs: the main window's place and state, the
// folder each file dialog was last in, and the editor's zoom; and the editor's
// help the user may turn off in the file (no dialog has them). A default-made
// object keeps and reads nothing, which is what most tests want; the program
// uses the user's own file.
class UserSettings
{
public:
    enum class Dialog { Open, Save };

    UserSettings() = default;
    explicit UserSettings(std::shared_ptr<QSettings> settings);

    // $XDG_CONFIG_HOME/quillmere/quillmere.conf (under QStandardPaths' test
    // folder while its test mode is on).
    static UserSettings forUser();

    bool keepsAnything() const { return m_settings != nullptr; }

    // Empty when nothing was kept yet.
    QString dialogFolder(Dialog dialog) const;
    void setDialogFolder(Dialog dialog, const QString &folder);

    // As QWidget::saveGeometry gives it; empty when nothing was kept yet.
    QByteArray mainWindowGeometry() const;
    void setMainWindowGeometry(const QByteArray &geometry);

    // The editor component's zoom step; 0 (its normal size) when nothing was kept.
    int editorZoom() const;
    void setEditorZoom(int zoom);

    // Element, attribute and value names offered while typing mark-up, and
    // the element to close after "</"; on unless the file says false.
    bool editorCompletion() const;
    // Style sheets coloured as CSS; on unless the file says false.
    bool editorCssColouring() const;

private:
    std::shared_ptr<QSettings> m_settings;
};
