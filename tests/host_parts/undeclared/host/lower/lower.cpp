/*
 * Defines lower(), which returns 0, reaching upper's header through a relative path.
 */
#include "../upper/include/panelhost/upper.h"

int lower() { return 0; }
