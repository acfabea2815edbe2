#include "workspace/flash/flash_control.h"
