// The voxels of a single-file NIfTI come from one inflate of a compressed file or straight from a plain one: they
// must be bit for bit what ITK's own NIfTI reader gives for every stored type, byte order and scaling, and a
// damaged or cut file must still be refused with the reason.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <itkImageFileReader.h>
#include <itkNiftiImageIO.h>
#include <itkOrientImageFilter.h>

#include "ImageFixtures.h"
#include "DisplayOrientation.h"
#include "GetImageReader.h"
#include "ImageEditing.h"
#include "ImageReading.h"
#include "LoadOrientation.h"
#include "MappedBuffer.h"
#include "MappedPixelContainer.h"
#include "GzipNiftiImageIO.h"
#include "TestSupport.h"

using fixtures::capture;

namespace {

// Writes NIfTI files the way nibabel writes them, one per "out:dtype:order:slope:inter:members:dims[:axes]" spec:
// values spread over the type's range (floats with a NaN, an infinity and a negative zero), scl_slope and
// scl_inter patched into the header, and the file gzip-compressed as `members` gzip members (0: not
// compressed). The axes are stored flipped in y unless `axes` is "rai" (ITK's RAI order) or "tilted" (RAI turned
// by 3 degrees); "ext" instead adds a comment extension, which moves the voxels further into the file.
const char* const kWriter = R"(
import gzip, struct, sys
import nibabel as nib
import numpy as np
for spec in sys.argv[1:]:
    out, dtype, order, slope, inter, members, dims, *axes = spec.split(':')
    shape = tuple(int(n) for n in dims.split('x'))
    rng = np.random.default_rng(len(out))
    dt = np.dtype(dtype)
    if dt.kind == 'f':
        a = (rng.standard_normal(shape) * 1000).astype(dt)
        flat = a.reshape(-1)
        flat[:4] = [np.nan, np.inf, -0.0, np.finfo(dt).max]
    else:
        info = np.iinfo(dt)
        a = rng.integers(info.min, info.max, size=shape, dtype=dt, endpoint=True)
    affine = np.diag([1.5, -2.0, 2.5, 1.0])
    if axes and axes[0] != 'ext':
        t = np.radians(3.0 if axes[0] == 'tilted' else 0.0)
        turn = np.array([[np.cos(t), -np.sin(t), 0], [np.sin(t), np.cos(t), 0], [0, 0, 1]])
        affine[:3, :3] = turn @ np.diag([-1.5, -2.0, 2.5])
    affine[:3, 3] = [10, -20, 5]
    header = nib.Nifti1Header(endianness=order)
    header.set_data_dtype(dt)
    image = nib.Nifti1Image(a, affine, header)
    if axes and axes[0] == 'ext':
        image.header.extensions.append(nib.nifti1.Nifti1Extension('comment', b'written for a test' * 3))
    raw = bytearray(image.to_bytes())
    struct.pack_into(order + 'ff', raw, 112, float(slope), float(inter))
    n = int(members)
    cut = [len(raw) * i // n for i in range(n + 1)] if n else []
    with open(out, 'wb') as f:
        if not n:
            f.write(raw)
        for i in range(n):
            f.write(gzip.compress(bytes(raw[cut[i]:cut[i + 1]])))
)";

void writeNiftiFiles(const std::vector<std::string>& specs) {
  std::vector<std::string> arguments{"-c", kWriter};
  arguments.insert(arguments.end(), specs.begin(), specs.end());
  const testsupport::ProcessResult result = testsupport::runProgram("/usr/bin/python3", arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
}

// What ITK's NIfTI reader alone gives.
template <class TImage>
typename TImage::Pointer readWithItk(const std::string& file) {
  auto reader = itk::ImageFileReader<TImage>::New();
  reader->SetImageIO(itk::NiftiImageIO::New());
  reader->SetFileName(file);
  reader->Update();
  return reader->GetOutput();
}

// The same grid and, bit for bit (so that NaN and negative zero count too), the same voxels.
template <class TImage>
void expectSameImage(const TImage* image, const TImage* expected) {
  ASSERT_EQ(image->GetLargestPossibleRegion(), expected->GetLargestPossibleRegion());
  EXPECT_EQ(image->GetSpacing(), expected->GetSpacing());
  EXPECT_EQ(image->GetOrigin(), expected->GetOrigin());
  EXPECT_EQ(image->GetDirection(), expected->GetDirection());
  const std::size_t bytes =
      expected->GetLargestPossibleRegion().GetNumberOfPixels() * sizeof(typename TImage::PixelType);
  EXPECT_EQ(std::memcmp(image->GetBufferPointer(), expected->GetBufferPointer(), bytes), 0);
}

// `ownBlock`: the voxels must also stay in the memory they were read into, not in a copy of ITK's buffer.
template <class TImage>
void expectSameAsItk(const std::string& file, bool ownBlock = false) {
  SCOPED_TRACE(file);
  const typename TImage::Pointer expected = readWithItk<TImage>(file);
  std::string why;
  const typename TImage::Pointer image = ReadImage<TImage>(file, "", ",", &why);
  ASSERT_TRUE(image) << why;
  if (ownBlock) {
    EXPECT_TRUE(dynamic_cast<norvid::MappedPixelContainer<typename TImage::PixelType>*>(image->GetPixelContainer()));
  }
  expectSameImage(image.GetPointer(), expected.GetPointer());
}

// The same through the file reader a caller takes, which reads into the image buffer it allocates.
template <class TImage>
void expectReaderSameAsItk(const std::string& file) {
  SCOPED_TRACE(file + " (file reader)");
  const auto reader = GetImageReader<TImage>(file);
  expectSameImage(reader->GetOutput(), readWithItk<TImage>(file).GetPointer());
}

class VoxelReadTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

TEST_F(VoxelReadTest, EveryStoredTypeByteOrderAndScalingReadsAsItkReadsIt) {
  struct Scaling {
    const char* slope;
    const char* inter;
  };
  // None, slope and intercept, slope 0 (no scaling), a negligible intercept, a negative slope, an intercept alone.
  const std::vector<Scaling> scalings = {{"1", "0"},     {"2.5", "3"},   {"0", "7"},
                                         {"1", "1e-20"}, {"-0.37", "0"}, {"1", "-1024"}};
  const std::vector<std::string> types = {"uint8",  "int8",  "int16",  "uint16",  "int32",
                                          "uint32", "int64", "uint64", "float32", "float64"};
  std::vector<std::string> specs, files;
  int n = 0;
  // Compressed and plain files alike, each read into the memory its voxels stay in.
  for (const char* stored : {".nii.gz:1", ".nii:0"}) {
    const std::string extension(stored, std::strchr(stored, ':'));
    const std::string members(std::strchr(stored, ':'));
    for (const std::string& type : types) {
      for (const char* order : {"<", ">"}) {
        for (const Scaling& s : scalings) {
          const std::string file = dir / ("v" + std::to_string(n++) + "_" + type + extension);
          specs.push_back(file + ":" + type + ":" + order + ":" + s.slope + ":" + s.inter + members + ":11x7x5");
          files.push_back(file);
        }
      }
    }
  }
  writeNiftiFiles(specs);
  for (const std::string& file : files) {
    expectSameAsItk<ImageTypeFloat3D>(file, true);
    expectSameAsItk<ImageTypeUInt3D>(file, true);
  }
}

// Plain files as other writers leave them: voxels after an extension, an old writer's vox_offset of 0, a time
// series, and volumes larger than the part a plain file is read in at a time.
TEST_F(VoxelReadTest, PlainFilesOfEveryLayoutReadAsItkReadsThem) {
  const std::string extended = dir / "extended.nii", series = dir / "series.nii", zeroOffset = dir / "zero.nii",
                    narrow = dir / "narrow.nii", wide = dir / "wide.nii", oddSize = dir / "odd.nii";
  writeNiftiFiles({extended + ":float32:>:1:0:0:9x8x7:ext", series + ":int16:>:0.5:2:0:6x5x4x3",
                   zeroOffset + ":int16:<:2:1:0:9x8x7", narrow + ":int16:<:2.5:3:0:128x128x40",
                   wide + ":float64:>:1:0:0:67x61x40", oddSize + ":uint8:<:1:0:0:1031x1021x3"});
  std::string bytes = testsupport::readFile(zeroOffset);
  const float noOffset = 0;
  std::memcpy(&bytes[108], &noOffset, sizeof noOffset);  // vox_offset, little-endian float
  testsupport::writeFile(zeroOffset, bytes);

  expectSameAsItk<ImageTypeFloat4D>(series, true);
  expectReaderSameAsItk<ImageTypeFloat4D>(series);
  for (const std::string& file : {extended, zeroOffset, narrow, wide, oddSize}) {
    expectSameAsItk<ImageTypeFloat3D>(file, true);
    expectSameAsItk<ImageTypeUInt3D>(file, true);
    expectReaderSameAsItk<ImageTypeFloat3D>(file);
    expectReaderSameAsItk<ImageTypeUInt3D>(file);
  }
}

TEST_F(VoxelReadTest, TimeSeriesSeveralGzipMembersAndNonFiniteScalingReadAsItkReadsThem) {
  const std::string series = dir / "series.nii.gz", members = dir / "members.nii.gz", nanSlope = dir / "nan.nii.gz",
                    infInter = dir / "inf.nii.gz";
  // Volumes of many pages and conversion chunks: voxels are converted in the memory they were inflated into,
  // from values smaller than a voxel (int16 into float) and larger (float64 into 32-bit voxels).
  const std::string narrow = dir / "narrow.nii.gz", wide = dir / "wide.nii.gz";
  writeNiftiFiles({series + ":int16:>:0.5:2:1:6x5x4x3", members + ":float32:<:1:0:3:9x8x7",
                   nanSlope + ":int16:<:nan:0:1:5x4x3", infInter + ":uint8:<:2:inf:1:5x4x3",
                   narrow + ":int16:<:2.5:3:1:67x61x17", wide + ":float64:>:1:0:2:67x61x17"});
  expectSameAsItk<ImageTypeFloat4D>(series);
  for (const std::string& file : {members, nanSlope, infInter}) {
    expectSameAsItk<ImageTypeFloat3D>(file);
  }
  for (const std::string& file : {narrow, wide}) {
    expectSameAsItk<ImageTypeFloat3D>(file);
    expectSameAsItk<ImageTypeUInt3D>(file);
  }
}

// An image stored in RAI order skips the orienter: it must be what the orienter would have given.
TEST_F(VoxelReadTest, OrientFixGivesWhatItksOrienterGives) {
  const std::vector<std::string> files = {dir / "rai.nii.gz", dir / "tilted.nii.gz", dir / "flipped.nii.gz"};
  writeNiftiFiles({files[0] + ":int16:<:1:0:1:9x7x5:rai", files[1] + ":float32:<:2:1:1:9x7x5:tilted",
                   files[2] + ":uint8:<:1:0:1:9x7x5"});
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    auto orienter = itk::OrientImageFilter<ImageTypeFloat3D, ImageTypeFloat3D>::New();
    orienter->UseImageDirectionOn();
    orienter->SetDesiredCoordinateOrientation(itk::SpatialOrientation::ITK_COORDINATE_ORIENTATION_RAI);
    orienter->SetInput(readWithItk<ImageTypeFloat3D>(file));
    orienter->Update();
    const ImageTypeFloat3D::Pointer expected = orienter->GetOutput();
    const ImageTypeFloat3D::Pointer image = ReadImageWithOrientFix<ImageTypeFloat3D>(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetLargestPossibleRegion(), expected->GetLargestPossibleRegion());
    EXPECT_EQ(image->GetSpacing(), expected->GetSpacing());
    EXPECT_EQ(image->GetOrigin(), expected->GetOrigin());
    EXPECT_EQ(image->GetDirection(), expected->GetDirection());
    EXPECT_EQ(std::memcmp(image->GetBufferPointer(), expected->GetBufferPointer(),
                          expected->GetLargestPossibleRegion().GetNumberOfPixels() * sizeof(float)),
              0);
  }
}

// Shown images are re-oriented in place where only axes are reversed: the result must be, bit for bit and
// in its geometry, what ITK's orienter followed by an identity direction gives, for every set of reversed axes
// (odd and even lengths, so that middle rows and slices are met), a tilted direction and exchanged axes.
TEST_F(VoxelReadTest, ShownImagesAreWhatTheOrienterGivesWithAnIdentityDirection) {
  struct Case {
    const char* name;
    double direction[3][3];
  };
  const double c = std::cos(0.05), s = std::sin(0.05);
  const std::vector<Case> cases = {
      {"x reversed", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"x and y reversed", {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
      {"y reversed", {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
      {"z reversed", {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
      {"all reversed", {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
      {"tilted, x reversed", {{-c, -s, 0}, {-s, c, 0}, {0, 0, 1}}},
      {"x and y exchanged", {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
  };
  for (const auto& size : {ImageTypeFloat3D::SizeType{{5, 4, 3}}, ImageTypeFloat3D::SizeType{{6, 7, 4}}}) {
    for (const Case& one : cases) {
      SCOPED_TRACE(std::string(one.name) + ", " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
      auto image = ImageTypeFloat3D::New();
      image->SetRegions(ImageTypeFloat3D::RegionType(size));
      image->Allocate();
      const std::size_t count = image->GetLargestPossibleRegion().GetNumberOfPixels();
      for (std::size_t i = 0; i < count; ++i)
        image->GetBufferPointer()[i] = static_cast<float>(i) * 0.5f - 7.0f;
      ImageTypeFloat3D::DirectionType direction;
      for (unsigned int i = 0; i < 3; ++i)
        for (unsigned int j = 0; j < 3; ++j)
          direction[i][j] = one.direction[i][j];
      image->SetDirection(direction);
      image->SetSpacing(ImageTypeFloat3D::SpacingType(std::vector<double>{0.9, 1.1, 2.5}.data()));
      image->SetOrigin(ImageTypeFloat3D::PointType(std::vector<double>{10.25, -20.5, 5.125}.data()));
      const ImageTypeFloat3D::Pointer expected =
          ChangeImageDirectionToIdentity(OrientToDisplayAxes<ImageTypeFloat3D>(image.GetPointer()));
      const ImageTypeFloat3D::Pointer shown = orientForDisplay(image);
      ASSERT_TRUE(shown);
      ASSERT_EQ(shown->GetLargestPossibleRegion(), expected->GetLargestPossibleRegion());
      EXPECT_EQ(shown->GetSpacing(), expected->GetSpacing());
      EXPECT_EQ(shown->GetOrigin(), expected->GetOrigin());
      EXPECT_EQ(shown->GetDirection(), expected->GetDirection());
      EXPECT_EQ(std::memcmp(shown->GetBufferPointer(), expected->GetBufferPointer(), count * sizeof(float)), 0);
    }
  }
}

// A compressed stream that is damaged, cut or too short is refused, never read as zeros: null image, the
// reason, and a line naming the file on standard error.
TEST_F(VoxelReadTest, DamagedStreamsAreRefusedWithTheReason) {
  const std::string good = dir / "good.nii.gz";
  writeNiftiFiles({good + ":int16:<:1:0:1:40x30x20"});
  const std::string bytes = testsupport::readFile(good);
  const std::size_t size = bytes.size();

  struct Damage {
    const char* name;
    std::string content;
    std::string reason;  // start of the reason given
  };
  std::string flipped = bytes, badCrc = bytes, badLength = bytes, moreVoxels = bytes;
  flipped[size / 2] = static_cast<char>(flipped[size / 2] ^ 0x55);
  badCrc[size - 8] = static_cast<char>(badCrc[size - 8] ^ 0x01);
  badLength[size - 4] = static_cast<char>(badLength[size - 4] ^ 0x01);
  const std::vector<Damage> cases = {
      {"a byte changed in the middle", flipped, "the compressed data is damaged ("},
      {"check sum changed", badCrc, "the compressed data is damaged ("},
      {"length field changed", badLength, "the compressed data is damaged ("},
      {"cut in the middle", bytes.substr(0, size / 2), "the file ends inside its compressed data"},
      {"cut before the trailer", bytes.substr(0, size - 6), "the file ends inside its compressed data"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir / "damaged.nii.gz";
    testsupport::writeFile(file, c.content);
    std::string why;
    ImageTypeFloat3D::Pointer image;
    const auto got = capture([&] { image = ReadImage<ImageTypeFloat3D>(file, "", ",", &why); });
    EXPECT_FALSE(image);
    EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
    EXPECT_NE(got.err.find("Exception caught while reading the image '" + file + "': " + c.reason), std::string::npos)
        << got.err;
  }

  // A whole stream that holds fewer voxels than its header announces (one more slice).
  const std::string shortFile = dir / "short.nii.gz";
  writeNiftiFiles({shortFile + ":int16:<:1:0:1:40x30x20"});
  const std::string raw = dir / "short.nii";
  ASSERT_EQ(testsupport::sh("gzip -dc " + shortFile + " > " + raw), 0);
  std::string header = testsupport::readFile(raw);
  header[46] = 21;  // dim[3], little-endian int16
  testsupport::writeFile(raw, header);
  ASSERT_EQ(testsupport::sh("gzip -f " + raw), 0);
  std::string why;
  EXPECT_FALSE(capture([&] { ReadImage<ImageTypeFloat3D>(shortFile, "", ",", &why); }).err.empty());
  EXPECT_EQ(why, "the file holds 48000 of the 50400 bytes of voxel data its header announces");
}

// A plain file cut short is refused with the reason, never read with zeros where its voxels are missing.
TEST_F(VoxelReadTest, PlainFilesCutShortAreRefusedWithTheReason) {
  const std::string good = dir / "good.nii";
  writeNiftiFiles({good + ":int16:<:1:0:0:40x30x20"});
  const std::string bytes = testsupport::readFile(good);
  ASSERT_EQ(bytes.size(), 352u + 48000u);
  struct Cut {
    std::size_t bytes;
    std::string reason;
  };
  const std::vector<Cut> cases = {
      {bytes.size() - 1, "the file holds 47999 of the 48000 bytes of voxel data its header announces"},
      {352 + 24000, "the file holds 24000 of the 48000 bytes of voxel data its header announces"},
      {352, "the file holds 0 of the 48000 bytes of voxel data its header announces"},
  };
  for (const Cut& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string file = dir / "cut.nii";
    testsupport::writeFile(file, bytes.substr(0, c.bytes));
    std::string why;
    ImageTypeFloat3D::Pointer image;
    const auto got = capture([&] { image = ReadImage<ImageTypeFloat3D>(file, "", ",", &why); });
    EXPECT_FALSE(image);
    EXPECT_EQ(why, c.reason);
    EXPECT_NE(got.err.find("Exception caught while reading the image '" + file + "': " + c.reason), std::string::npos)
        << got.err;
  }
}

// A file cut after its header was read (while it is still being written, say) fails the read of the voxels
// itself: both reads throw, for plain and compressed files.
TEST_F(VoxelReadTest, AFileCutAfterItsHeaderWasReadFailsTheVoxelRead) {
  for (const char* name : {"late.nii", "late.nii.gz"}) {
    SCOPED_TRACE(name);
    const std::string file = dir / name;
    writeNiftiFiles({file + ":float32:<:1:0:" + (std::strstr(name, ".gz") ? "1" : "0") + ":40x30x20"});
    auto io = norvid::GzipNiftiImageIO::New();
    io->SetFileName(file);
    io->ReadImageInformation();
    io->SetVoxelType(itk::IOComponentEnum::FLOAT);
    itk::ImageIORegion region(3);
    for (unsigned int d = 0; d < 3; ++d) {
      region.SetSize(d, io->GetDimensions(d));
    }
    io->SetIORegion(region);
    testsupport::writeFile(file, testsupport::readFile(file).substr(0, 352 + 24000));
    norvid::MappedBuffer voxels;
    std::size_t offset = 0;
    EXPECT_THROW(io->ReadWholeImage(voxels, offset), itk::ExceptionObject);
    std::vector<float> buffer(region.GetNumberOfPixels());
    EXPECT_THROW(io->Read(buffer.data()), itk::ExceptionObject);
  }
}

}  // namespace
