#include "worksheet/worksheet_settings.h"

TWorksheetSettings WorksheetSettings;
