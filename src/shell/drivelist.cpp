/*
 * A combo box that runs the callback it was given just before its list opens.
 */
#include "shell/drivelist.h"

#include "shell/panelaccessibility.h"

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
{
    PanelAccessibility::install();
}

void DriveList::showPopup()
{
    if (m_beforePopup)
        m_beforePopup();
    QComboBox::showPopup();
}
