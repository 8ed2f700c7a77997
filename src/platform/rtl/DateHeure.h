#pragma once
// Dates and times as files and messages store them: days since 1899-12-30,
// the fraction being the time of day.
using TDateTime = double;
