// The Chinese texts, the interface's default language. Its keys are the keys
// of every text table.
export const zh = {
  // Texts the views look up, by view.

  // Tool bar
  saveAs: '另存为',
  saveFile: '保存文件',
  undo: '撤销',
  redo: '重做',
  exportDocument: '导出文档',
  switchToSourceMode: '切换到源码模式',
  switchToWysiwygMode: '切换到可视化编辑',
  typewriterMode: '打字机模式',
  focusMode: '专注模式',
  newDocument: '新建文档',
  toggleSidebar: '切换侧边栏',

  // Tab bar
  scrollLeft: '向左滚动',
  scrollRight: '向右滚动',

  // Activity bar and theme picker
  search: '搜索',
  theme: '主题',
  settings: '设置',
  about: '关于',
  themeSystem: '系统',
  themeLight: '明亮',
  themeDark: '暗黑',
  themeIndigo: '靛蓝',
  themeRose: '玫瑰',
  themeLavender: '薰衣草',
  themeSky: '天空',
  themeMint: '薄荷',
  themeNavy: '藏青',
  themeSand: '沙丘',
  themePeach: '蜜桃',
  files: '文件',
  outline: '大纲',

  // Status bar and the export notice
  exportSuccess: '导出成功',
  linesCount: '{count} 行',
  wordsCount: '{count} 字',
  clickToChangeEncoding: '点击更改编码',
  zoomIn: '放大',
  zoomOut: '缩小',
  zoomHint: '缩放',

  // Error boundary
  somethingWentWrong: '出了点问题',
  recoveredCrashed: '页面进程意外崩溃，界面已重新载入。尚未保存的文字可能已经丢失。',
  recoveredMemory: '页面进程内存不足被终止，界面已重新载入。尚未保存的文字可能已经丢失。',
  retry: '重试',

  // Settings dialog
  font: '编辑器字体',
  fontSize: '编辑器字号',
  lineHeight: '行高',
  pageWidth: '页面宽度',
  editorSettings: '编辑器设置',
  tabAppearance: '外观',
  tabEditor: '编辑',
  autoSave: '自动保存',
  autoSaveInterval: '保存间隔',
  language: '语言',
  languageChinese: '中文',
  languageEnglish: 'English',
  imagepathMode: '图片路径模式',
  imagepathRelative: '相对路径',
  imagepathRelativeDesc: '使用相对于当前文件的路径',
  imagepathAbsolute: '绝对路径',
  imagepathAbsoluteDesc: '使用绝对路径',

  // About dialog
  aboutDescription1: '一个简洁优雅的 Markdown 编辑器',
  aboutDescription2: '支持实时预览、多种编辑模式和丰富的导出功能',
  aboutFeedback: '联系作者',
  aboutScanFeedback: '扫描二维码关注公众号，反馈问题与建议',

  // File browser
  loading: '加载中...',
  delete: '删除',
  newFile: '新建文件',
  newFolder: '新建文件夹',
  newFileName: '新文件名',
  newFolderName: '新文件夹名',
  rename: '重命名',
  renameTo: '重命名为',
  deleteFileConfirm: '确定要删除文件 "{name}" 吗？此操作不可撤销。',
  deleteFolderConfirm: '确定要删除文件夹 "{name}" 吗？此操作不可撤销。',
  openFile: '打开文件',
  openFolder: '打开文件夹',
  refresh: '刷新',
  parentDirectory: '上级目录',
  thisPC: '此电脑',
  quickAccess: '快速访问',
  documents: '文档',
  pictures: '图片',
  downloads: '下载',
  desktop: '桌面',
  music: '音乐',
  videos: '视频',
  noMdFiles: '未找到 Markdown 文件',

  // Quick open
  navigate: '导航',
  close: '关闭',
  quickOpenPlaceholder: '输入文件名以快速打开...',
  recentFiles: '最近打开的文件',
  currentFile: '当前文件',

  // Search panel
  searchPlaceholder: '搜索文件内容...',
  searchMdHint: '输入关键词搜索 .md 文件',
  noResultsFound: '未找到匹配结果',
  toggleReplace: '切换替换',
  replacePlaceholder: '替换...',
  replace: '替换',
  replaceAll: '全部替换',
  caseSensitive: '区分大小写',
  wholeWord: '全字匹配',
  useRegex: '正则表达式',
  searching: '搜索中...',
  foundResults: '找到 {count} 个结果',
  searchHelp1: '支持正则表达式',
  searchHelp2: '区分大小写可选',
  searchHelp3: '全字匹配可选',
  searchHelp4: '按 Enter 搜索',

  // Outline
  noHeadings: '当前文档没有标题',
  openFileToViewOutline: '打开 Markdown 文件以查看大纲',

  // Command palette
  execute: '执行',
  searchCommands: '搜索命令...',
  noMatchingCommands: '没有匹配的命令',
  catFile: '文件',
  catView: '视图',
  catDocument: '文档',
  cmdToggleDarkMode: '切换暗色模式',
  cmdToggleSidebar: '切换侧边栏',
  cmdToggleSourceMode: '切换源码模式',
  cmdSaveFile: '保存文件',
  cmdSearchFile: '搜索文件',
  cmdNewFile: '新建文件',
  cmdExport: '导出文档',
  cmdTypewriterMode: '切换打字机模式',
  cmdFocusMode: '切换专注模式',
  cmdEditFrontMatter: '编辑 Front Matter',
  cmdRemoveFrontMatter: '移除 Front Matter',
  cmdInsertToc: '插入目录',
  cmdManageTemplates: '管理模板',

  // Export dialog
  exportDialogTitle: '导出文档',
  exportHtmlDesc: '将文档导出为 HTML 文件',
  exportPdfBrowserHint: '浏览器打印导出（打开后选择"另存为 PDF"）',
  exportSourceFile: '源文件：',
  exportStart: '开始导出',
  exportingProgress: '导出中...',
  exportFailedMsg: '导出失败',

  // Texts no view looks up yet, by area.

  // General words
  appName: 'Norvane',
  untitled: '未命名',
  cancel: '取消',
  save: '保存',
  export: '导出',

  // File browser
  fileTree: '文件树',
  deleteFile: '删除文件',
  deleteFolder: '删除文件夹',
  devicesAndDrives: '设备和驱动器',
  fileNamePlaceholder: '输入文件名...',
  folderNamePlaceholder: '输入文件夹名...',
  createFile: '创建文件',
  createFolder: '创建文件夹',
  openInExplorer: '在资源管理器中打开',
  copyPath: '复制路径',
  copyRelativePath: '复制相对路径',
  copyFileName: '复制文件名',

  // Outline
  outlineTitle: '大纲',
  noHeadingsFound: '未找到标题',
  expandAll: '全部展开',
  collapseAll: '全部折叠',

  // Search
  searchTitle: '搜索',
  searchNoResults: '没有搜索结果',
  searchFilesSearched: '已搜索 {count} 个文件',
  searchMatchesFound: '找到 {count} 个匹配',
  searchCaseSensitive: '区分大小写',
  searchWholeWord: '全字匹配',
  searchUseRegex: '使用正则表达式',

  // Editor modes and export commands
  sourceMode: '源码模式',
  wysiwygMode: '可视化模式',
  exportPdf: '导出 PDF',
  exportHtml: '导出 HTML',

  // Settings
  themeSetting: '主题设置',
  defaultEditorMode: '默认编辑模式',
  seconds5: '5 秒',
  seconds10: '10 秒',
  seconds30: '30 秒',
  seconds60: '60 秒',

  // Templates
  templateManager: '模板管理',
  templateManagerSubtitle: '创建和管理文档模板',
  newTemplate: '新建模板',
  templateNamePlaceholder: '模板名称',
  create: '创建',
  noTemplates: '暂无模板',
  templateContentPlaceholder: '输入模板内容...',
  templateCreated: '模板已创建',
  templateUpdated: '模板已更新',
  templateDeleted: '模板已删除',
  deleteTemplateConfirm: '确定要删除模板 "{name}" 吗？',

  // Template export and import
  exportTemplate: '导出模板',
  importTemplate: '导入模板',
  selectTemplateFile: '选择模板文件',
  templateImported: '模板已导入',
  templateImportError: '导入模板失败',
  templatesExported: '模板已导出',
  templatesExportError: '导出模板失败',
  invalidTemplateFile: '无效的模板文件',
  selectFilesToExport: '选择要导出的文件',
  filesSelected: '已选择 {count} 个文件',
  selectAll: '全选',
  deselectAll: '取消全选',
  confirmExport: '确认导出',
  exporting: '导出中...',
  noFilesSelected: '未选择文件',
  exportComplete: '导出完成',
  exportedCount: '已导出 {count} 个文件',
  exportFailed: '导出失败',
  importTemplates: '导入模板',
  importing: '导入中...',
  importComplete: '导入完成',
  importedCount: '已导入 {count} 个模板',
  importFailed: '导入失败',
  import: '导入',

  // Dialog buttons
  cancelDialog: '取消',
  closeDialog: '关闭',

  // Command palette
  commandPalette: '命令面板',
  commandPalettePlaceholder: '输入命令...',
  recentCommands: '最近使用的命令',
  openRecent: '打开最近的文件',
  openFileFolder: '打开文件或文件夹',
  createNewFile: '创建新文件',
  editorSettingsItem: '编辑器设置',
  templateManagerItem: '模板管理',
  toggleSidebarItem: '切换侧边栏',
  zoomInItem: '放大',
  zoomOutItem: '缩小',
  resetZoomItem: '重置缩放',
  aboutItem: '关于',

  // Quick open
  recentlyOpened: '最近打开',

  // Tool bar tooltips
  newFileTooltip: '新建文件',
  exportTooltip: '导出',
  settingsTooltip: '设置',
  aboutTooltip: '关于',

  // Export dialog
  exportAsPdf: '导出为 PDF',
  exportAsHtml: '导出为 HTML',
  exportPdfDesc: '将文档导出为 PDF 文件',
  pageSize: '纸张大小',
  pageSizeLetter: '信纸 (Letter)',
  pageSizeA4: 'A4',
  pageSizeLegal: '法律文书 (Legal)',
  pageSizeTabloid: '小报 (Tabloid)',
  pageOrientation: '页面方向',
  orientationPortrait: '纵向',
  orientationLandscape: '横向',
  margins: '页边距',
  marginNone: '无',
  marginSmall: '窄',
  marginNormal: '普通',
  marginLarge: '宽',
  includeBackground: '包含背景',
  exportCancelled: '导出已取消',
  exportingHtml: '正在导出 HTML...',
  htmlExportComplete: 'HTML 导出完成',
  htmlExportFailed: 'HTML 导出失败',
  selectDirectory: '选择目录',
  saving: '保存中...',

  // Welcome page
  welcomeTitle: '欢迎使用 Norvane',
  welcomeDescription: '打开一个文件或文件夹开始写作',
  openFileButton: '打开文件',
  openFolderButton: '打开文件夹',
  noRecentFiles: '没有最近打开的文件',
  startEditing: '开始编辑',
};

export type TextKey = keyof typeof zh;
