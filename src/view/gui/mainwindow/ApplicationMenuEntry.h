#pragma once
// Menus built from a list of entry names: one action per name, shown by its name until a text is set.
#include <QAction>
#include <QMenu>
#include <QObject>
#include <string>
#include <vector>

struct ApplicationMenuEntry {
  QAction* action = nullptr;  // owned by the parent given when the menu was built; null for a blank entry
  std::string name;
};

// Splits the blank-separated list (one leading blank dropped) and builds the entries. The result
// ends with one blank entry that has no action.
std::vector<ApplicationMenuEntry> buildApplicationMenu(const std::string& list, QObject* parent, QMenu* menu,
                                                       const std::string& category, bool withCategory);
std::vector<ApplicationMenuEntry> createMenuActions(const std::vector<std::string>& names, QObject* parent, QMenu* menu,
                                                    const std::string& category, bool withCategory);
