#pragma once

#include <QTreeView>

// The list of folders: a tree that is always fully open, so it draws no
// branch arrows that would suggest folding it.
class FolderList : public QTreeView
{
    Q_OBJECT

public:
    explicit FolderList(QWidget *parent = nullptr);

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
};
