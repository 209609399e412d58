#pragma once
// Puts the calling thread in the "C" locale for as long as it lives, whatever the program's locale is or
// becomes: a worker that reads files keeps "." as its decimal point while the GUI thread sets the user's
// locale, and it never reads the program's locale while another thread changes it.

#include <locale.h>

class ThreadCLocale {
 public:
  ThreadCLocale();
  ~ThreadCLocale();
  ThreadCLocale(const ThreadCLocale&) = delete;
  ThreadCLocale& operator=(const ThreadCLocale&) = delete;

 private:
  locale_t m_locale;
  locale_t m_previous = nullptr;
};
