#include "m6502.h"
