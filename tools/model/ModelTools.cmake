# corvanex-model converts models made in modelling tools into the game's model files;
# corvanex-modelgen writes the demo content's models as glTF 2.0 files for it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)

file(GLOB _model_converter CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/model/converter/*.cpp)
add_executable(corvanex-model ${_model_converter})
target_link_libraries(corvanex-model PRIVATE corvanex_modelwrite corvanex_options PkgConfig::ASSIMP)

# The glTF document writer and the shape builder are a library of their own: the
# converter's tests build their models with them.
add_library(corvanex_gltfgen STATIC model/gen/GltfDocument.cpp model/gen/ShapeBuilder.cpp)
target_link_libraries(corvanex_gltfgen PUBLIC corvanex_options)
file(GLOB _model_generator CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/model/gen/*.cpp)
list(REMOVE_ITEM _model_generator ${CMAKE_CURRENT_SOURCE_DIR}/model/gen/GltfDocument.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model/gen/ShapeBuilder.cpp)
add_executable(corvanex-modelgen ${_model_generator})
target_link_libraries(corvanex-modelgen PRIVATE corvanex_gltfgen)
