// The terminal settings ymtool keeps: the console mode, declared for Windows in posixCompat.h.
#include "../posixCompat.h"
