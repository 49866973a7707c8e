/*
 * Sets up a tree view whose rows the user can neither fold nor edit; expanding is left to code.
 */
#include "shell/folderlist.h"

FolderList::FolderList(QWidget *parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void FolderList::drawBranches(QPainter *, const QRect &, const QModelIndex &) const { }
