// A small application framework in the shape the plug-in expects: the
// application object, a modal message box, the save dialog and a string class,
// each in a file of its own.
//
// It lives inside someone else's process, so it needs nothing of the C++
// run-time: no exceptions, no RTTI, no standard library, and every allocation
// can fail and says so.
#pragma once

#include "framework/Application.h"
#include "framework/CFileDialog.h"
#include "framework/CString.h"
#include "framework/Heap.h"
#include "framework/MessageBox.h"
#include "framework/ModuleTitle.h"
