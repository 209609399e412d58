#pragma once
// ITK's NIfTI reader with a faster voxel read for a single-file NIfTI, compressed (".nii.gz") or not (".nii"):
// the header and the geometry come from ITK as before (ReadImageInformation), the voxels from one in-memory
// inflate of the whole compressed file, or straight from the plain file, with the byte order, the
// scl_slope/scl_inter scaling and the voxel type ITK's own Read gives. Anything else (a two-file image,
// vector or colour voxels, a part of an image) goes to ITK's Read.

#include <cstddef>
#include <string>

#include <itkNiftiImageIO.h>

namespace norvid {

class MappedBuffer;

class GzipNiftiImageIO : public itk::NiftiImageIO {
 public:
  ITK_DISALLOW_COPY_AND_MOVE(GzipNiftiImageIO);

  using Self = GzipNiftiImageIO;
  using Superclass = itk::NiftiImageIO;
  using Pointer = itk::SmartPointer<Self>;

  itkNewMacro(Self);
  itkTypeMacro(GzipNiftiImageIO, NiftiImageIO);

  // The voxel type the reader's image has (float, double or 32-bit unsigned; any other is ignored): the
  // voxels are converted into it in the same pass, with the values ITK's reader would give after its own
  // conversion, so the reader needs no buffer of the stored type.
  // Applies at once when the information has been read.
  void SetVoxelType(itk::IOComponentEnum type);

  // Reads the header once per file name: a reader handed this object after its information was read (an
  // ImageFileReader asks again) takes the voxels without the file's header being read a second time.
  void ReadImageInformation() override;

  // A descriptor of the file, opened by the caller, that the next Read takes the file's bytes from
  // instead of opening the file again (-1: by name). The caller closes it after Read.
  void SetOpenFile(int fd) { m_openFile = fd; }

  // The file whose information this object holds; empty before it was read.
  const std::string& GetInformationFileName() const { return m_informationFileName; }

  // Throws itk::ExceptionObject when the file cannot be read, its compressed stream is damaged, or it ends
  // before the voxels the header announces (ITK's Read would fill them with zeros).
  void Read(void* buffer) override;

  // Read of the whole image into memory of its own, for an image to adopt: a compressed file is inflated
  // straight into the block the voxels stay in, a plain one read into it a part at a time, so no second
  // buffer of their size is ever held. The voxels (of the component type this object reports) start `offset`
  // bytes into `voxels`. False, with nothing read, where only ITK's Read can read the file (two files,
  // several values per voxel, a part of the image, a type or scaling ITK reads otherwise); throws as Read
  // does.
  bool ReadWholeImage(MappedBuffer& voxels, std::size_t& offset);

 protected:
  GzipNiftiImageIO() = default;
  ~GzipNiftiImageIO() override = default;

 private:
  struct VoxelPlan;
  // ITK's Read, converted to the voxel type asked for.
  void readAsItkDoes(void* buffer);
  // The voxel count of a whole single-valued image read at once; 0 for any other read.
  std::size_t wholeImageVoxels() const;
  // False when the file starting with the NIfTI bytes `start` is not read by this object but by ITK's Read.
  bool planVoxels(const unsigned char* start, std::size_t startBytes, std::size_t voxels, VoxelPlan& plan) const;
  // The component type a read gives: the voxel type asked for where it applies, else ITK's.
  void applyVoxelType();

  std::string m_informationFileName;
  int m_openFile = -1;

  itk::IOComponentEnum m_voxelType = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
  itk::IOComponentEnum m_itkComponentType = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
};

}  // namespace norvid
