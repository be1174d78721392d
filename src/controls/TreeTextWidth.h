#pragma once
// The width a tree needs to show every node's text whole, whichever nodes
// are expanded: each node's indentation, check box, picture and text, the
// tree's frame and its vertical scroll bar.
class QTreeView;

int TreeTextWidth(const QTreeView *tree);
