// The test support the end-to-end tests share, by the names they use.
#pragma once

#include <kelvo/link/testing/served_handheld.h>

#include "handheld/testing/background_program.h"
#include "handheld/testing/program_run.h"
#include "handheld/testing/temp_folder.h"
#include "handheld/testing/test_files.h"

namespace kelvo::e2e {

using handheld::testing::BackgroundProgram;
using handheld::testing::ProgramRun;
using handheld::testing::ReadText;
using handheld::testing::RunProgram;
using handheld::testing::RunProgramIn;
using handheld::testing::TempFolder;
using handheld::testing::WriteText;
using link::testing::BuiltResources;
using link::testing::ServedHandheld;

}  // namespace kelvo::e2e
