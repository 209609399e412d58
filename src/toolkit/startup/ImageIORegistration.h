#pragma once
// The image-file formats every program registers with ITK before main, in a fixed order: when
// several formats accept a file, ITK takes the first registered (a DICOM file goes to GDCM before
// any later format is asked). ITK 5.2 as packaged has no MGH reader, so .mgh/.mgz files are not read.
//
// The formats' own libraries are not linked into the programs: each registered factory stands in for
// ITK's own and makes its IO through the image-format module (ImageFormats.h), loaded the first time ITK
// asks any format for a reader or writer.
namespace norvid {

// Registers the factories once per process; later calls do nothing. Runs by itself before main in
// every program that links norvid_startup_registration.
void registerImageIOFactories();

}  // namespace norvid
