/*
 * Turns the request layer's notices into shell screens: setBusy() drives the shared loading layer,
 * and showVersionDialog() puts the dialog described by makeVersionDialogData() on the scene that
 * WindowManager names.
 */
#include "shell/RequestScreens.h"

#include "base/DesignCanvas.h"
#include "base/CLanguage.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerLoading.h"
#include "shell/GameScene.h"
#include "shell/WindowManager.h"

namespace RequestScreens {

void setBusy(bool open) {
    // Opens and closes are counted, so each true needs its own false.
    if (open)
        CLayerLoading::Self()->open();
    else
        CLayerLoading::Self()->close();
}

DialogData* makeVersionDialogData() {
    CLanguage* language = CLanguage::Self();
    DialogData* data = DialogData::create();
    data->text = language->getData("客户端版本太旧，请下载新版客户端使用！");
    data->title = language->getData("版本更新");
    data->okLabel = language->getData("关闭");
    data->style = DialogData::OneCentred;
    data->okFunction = [] { GameScene::getInstance()->forceClose(); };
    return data;
}

void showVersionDialog() {
    engine::Scene* scene = WindowManager::sceneToShowOn("the version dialog");
    // Without a scene no dialog is built and the notice is dropped.
    if (!scene) return;
    scene->addChild(BaseDialog::create(makeVersionDialogData(), hollin::kOverlayPriority), hollin::kOverlayZ);
}

}  // namespace RequestScreens
