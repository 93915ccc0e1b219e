#pragma once
// The backup catalogue lives with the rest of the profile, so that `kelvo`
// adds to it too; the window's code keeps its names for it here.

#include <kelvo/profile/BackupCatalogue.h>

namespace kelvo::app {

using profile::AddToCatalogue;
using profile::Catalogue;
using profile::CatalogueAddResult;
using profile::CatalogueEntry;
using profile::CatalogueValueName;
using profile::DisplayName;
using profile::kCatalogueSection;
using profile::LastWriteTime;
using profile::LoadCatalogue;
using profile::RestoreList;
using profile::RestoreListOf;
using profile::SamePcPath;
using profile::SaveCatalogue;

}  // namespace kelvo::app
