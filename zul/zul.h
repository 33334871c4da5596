/* The zul game library: sound samples, raw sample loader, keyboard,
   joysticks and mouse, with the core they run on. Include this one header. */
#ifndef ZUL_H
#define ZUL_H

#include "zul/zul_error.h"
#include "zul/zul_gfx.h"
#include "zul/zul_io.h"
#include "zul/zul_joy.h"
#include "zul/zul_kbd.h"
#include "zul/zul_mou.h"
#include "zul/zul_raw.h"
#include "zul/zul_smp.h"
#include "zul/zul_sound.h"
#include "zul/zul_win.h"

#endif
