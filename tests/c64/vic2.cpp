#include "vic2.h"
