#include "widgets/flash/flash_control.h"
