#include "revit_watcher/channels.hpp"
