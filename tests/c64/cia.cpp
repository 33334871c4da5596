#include "cia.h"
