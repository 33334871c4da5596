#include "c64.h"
