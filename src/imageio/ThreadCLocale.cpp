/*
 * Gives the constructing thread its own "C" locale; the object must be destroyed on that same
 * thread.
 */
#include "ThreadCLocale.h"

ThreadCLocale::ThreadCLocale() : m_locale(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
  if (m_locale)
    m_previous = uselocale(m_locale);
}

ThreadCLocale::~ThreadCLocale() {
  if (m_locale) {
    // The thread must leave the locale before it is freed.
    uselocale(m_previous);
    freelocale(m_locale);
  }
}
