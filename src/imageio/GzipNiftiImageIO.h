#pragma once
// ITK's NIfTI reader with a faster voxel read for a compressed single-file NIfTI (".nii.gz"): the header and
// the geometry come from ITK as before (ReadImageInformation), the voxels from one in-memory inflate of the
// whole file, with the byte order, the scl_slope/scl_inter scaling and the voxel type ITK's own Read gives.
// Anything else (an uncompressed file, vector or colour voxels, a part of an image) goes to ITK's Read.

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

  // A descriptor of the file, opened by the caller, that the next Read takes the compressed bytes from
  // instead of opening the file again (-1: by name). The caller closes it after Read.
  void SetOpenFile(int fd) { m_openFile = fd; }

  // The file whose information this object holds; empty before it was read.
  const std::string& GetInformationFileName() const { return m_informationFileName; }

  // Throws itk::ExceptionObject when the compressed stream is damaged or ends before the voxels the
  // header announces (ITK's Read would fill them with zeros).
  void Read(void* buffer) override;

  // Read of the whole image into memory of its own, for an image to adopt: the file is inflated straight into
  // the block the voxels stay in, so no second buffer of their size is ever held. The voxels (of the component
  // type this object reports) start `offset` bytes into `voxels`. False, with nothing read, where only Read
  // can read the file (not compressed, several values per voxel, a part of the image, what ITK's own Read
  // handles); throws as Read does.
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
  // False when the compressed file `in` is not read by this object but by ITK's Read.
  bool planVoxels(const MappedBuffer& in, std::size_t voxels, VoxelPlan& plan) const;
  // The component type a read gives: the voxel type asked for where it applies, else ITK's.
  void applyVoxelType();

  std::string m_informationFileName;
  int m_openFile = -1;

  itk::IOComponentEnum m_voxelType = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
  itk::IOComponentEnum m_itkComponentType = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
};

}  // namespace norvid
