/*
 * Unsets each inspector variable, so WebKit opens no remote inspector.
 */
#include <glib.h>

#include "desktop/gtk/automation/automation.hpp"

namespace vemra::desktop::gtk {

void clear_inspector_environment() {
  for (const char* name : INSPECTOR_ENVIRONMENT) g_unsetenv(name);
}

}  // namespace vemra::desktop::gtk
