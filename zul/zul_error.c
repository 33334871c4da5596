/* The library-wide error code. */
#include "zul/zul_error.h"

int zul_error = ZUL_OK;
