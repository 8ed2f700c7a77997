#pragma once
// The input of an evaluation read from the open base for the current
// course, by the walks of the planning tables: the course and its father's
// ranges, the holidays, and per relation of the course (each copy of a room
// group) its resource with its ranges, its courses and those of the
// resources related to it, its room group, its partition's parts. Every
// cursor moved is put back.
#include "planning/placement/EntreeEvaluation.h"

// False, and nothing read, without a current course.
bool LireEntreeEvaluation(TEntreeEvaluation& entree);
