/*
 * Turns a blank-separated list of names into actions and, when a menu is given, adds them to it.
 * buildApplicationMenu prepares the text and createMenuActions does the building, so both give the
 * same entry layout.
 */
#include "ApplicationMenuEntry.h"

#include <QString>

#include "StringUtils.h"

std::vector<ApplicationMenuEntry> buildApplicationMenu(const std::string& list, QObject* parent, QMenu* menu,
                                                       const std::string& category, bool withCategory) {
  // An empty list gives an empty vector, without the blank entry that otherwise ends the result.
  if (list.empty())
    return {};
  std::string names = list;
  if (names[0] == ' ')
    names.erase(0, 1);
  return createMenuActions(norvid::stringSplit(names, " "), parent, menu, category, withCategory);
}

std::vector<ApplicationMenuEntry> createMenuActions(const std::vector<std::string>& names, QObject* parent, QMenu* menu,
                                                    const std::string& /*category*/, bool /*withCategory*/) {
  // One slot more than names: the last entry stays blank (no action), and so do the slots of skipped names.
  std::vector<ApplicationMenuEntry> entries(names.size() + 1);
  std::size_t next = 0;
  for (const auto& name : names) {
    // next does not advance here, so used entries stay packed at the front: three names with one
    // skipped give four entries, two filled and then two blank.
    if (name == "FeatureExtraction")
      continue;
    auto* action = new QAction(parent);
    action->setObjectName(QString::fromStdString("action" + name));
    // QAction falls back to the icon text while no text is set, which is how the name shows in the
    // menu.
    action->setIconText(QString::fromStdString(name));
    entries[next].action = action;
    entries[next].name = name;
    ++next;
    if (menu)
      menu->addAction(action);
  }
  return entries;
}
