/*
 * Defines upper(), which returns 0, after including both parts' headers.
 */
#include "panelhost/upper.h"
#include "panelhost/lower.h"
#include <vector>

int upper() { return 0; }
