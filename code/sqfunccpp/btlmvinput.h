// Move-script functions that read the current object's held stick and buttons and test commands:
// by skill command entry, by command text against the owner's input history, or by the most
// recent stick direction; and the fail times of command entries.
#pragma once

#include "librariesandsdks/sqrat/sqrat.h"

void RegisterMoveInputFunctions(Sqrat::Table& table);
