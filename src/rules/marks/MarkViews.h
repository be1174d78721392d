#pragma once
// Registers the bulk mark dialogs under the class names their launchers
// open: the clear and copy dialogs of forbidden slots and of mutual
// exclusions, and the batch add of forbidden slots.
void RegisterMarkViews();
