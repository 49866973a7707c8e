#include "shell/drivelist.h"

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
{ }

void DriveList::showPopup()
{
    if (m_beforePopup)
        m_beforePopup();
    QComboBox::showPopup();
}
