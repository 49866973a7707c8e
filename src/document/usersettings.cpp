/*
 * Reads and writes the user's settings through a shared QSettings that may be null: getters then
 * give their defaults and setters do nothing. Each setter syncs as soon as it has stored its
 * value. The zoom is clamped on reading as well as on writing, because the file can be edited by
 * hand.
 */
#include "document/usersettings.h"

#include <QSettings>

#include <algorithm>

namespace {

// These keys are the format of the user's file: a renamed one no longer finds the value stored
// before.
const QString kOpenFolder = QStringLiteral("Dialogs/OpenFolder");
const QString kSaveFolder = QStringLiteral("Dialogs/SaveFolder");
const QString kGeometry = QStringLiteral("MainWindow/Geometry");
const QString kZoom = QStringLiteral("Editor/Zoom");
const QString kCompletion = QStringLiteral("Editor/Completion");
const QString kCssColouring = QStringLiteral("Editor/CssColouring");
// The zoom steps the editor component takes.
constexpr int kMinZoom = -10;
constexpr int kMaxZoom = 20;

} // namespace

UserSettings::UserSettings(std::shared_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{ }

UserSettings UserSettings::forUser()
{
    // The organization name comes first and gives the folder, the application name gives the file.
    return UserSettings(std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                    QStringLiteral("quillmere"), QStringLiteral("quillmere")));
}

QString UserSettings::dialogFolder(Dialog dialog) const
{
    if (!m_settings)
        return {};
    return m_settings->value(dialog == Dialog::Open ? kOpenFolder : kSaveFolder).toString();
}

void UserSettings::setDialogFolder(Dialog dialog, const QString &folder)
{
    if (!m_settings)
        return;
    m_settings->setValue(dialog == Dialog::Open ? kOpenFolder : kSaveFolder, folder);
    // Written at once: the program may end without passing its normal exit.
    m_settings->sync();
}

QByteArray UserSettings::mainWindowGeometry() const
{
    return m_settings ? m_settings->value(kGeometry).toByteArray() : QByteArray();
}

void UserSettings::setMainWindowGeometry(const QByteArray &geometry)
{
    if (!m_settings)
        return;
    m_settings->setValue(kGeometry, geometry);
    m_settings->sync();
}

int UserSettings::editorZoom() const
{
    if (!m_settings)
        return 0;
    bool ok = false;
    const int zoom = m_settings->value(kZoom).toInt(&ok);
    // A missing key or text that is no number fails the conversion and gives 0; a stored 35 gives
    // 20.
    return ok ? std::clamp(zoom, kMinZoom, kMaxZoom) : 0;
}

void UserSettings::setEditorZoom(int zoom)
{
    if (!m_settings)
        return;
    m_settings->setValue(kZoom, std::clamp(zoom, kMinZoom, kMaxZoom));
    m_settings->sync();
}

// The null check has to come first, as it keeps the pointer from being used; a missing key gives
// true as well.
bool UserSettings::editorCompletion() const { return !m_settings || m_settings->value(kCompletion, true).toBool(); }

bool UserSettings::editorCssColouring() const { return !m_settings || m_settings->value(kCssColouring, true).toBool(); }
