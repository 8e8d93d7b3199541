// The interface shell in the real window, used with the mouse and the
// keyboard: the layout, the document named on the command line and the
// tabs, the theme picker, the settings and About dialogs and how they close,
// and screenshots of the light and the dark theme.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { By, Key, Origin } from 'selenium-webdriver';
import { launch, poll, startDriver, stopDriver } from './harness.mjs';
import { activityItem, activityLabels, byTestId, elementSoon, expectSoon, framesDrawn, rootTheme, storedState, windowPicture } from './page.mjs';

// Written by every run, kept out of the repository with the rest of build/.
const screenshotFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build/e2e-screenshots');

before(startDriver);
after(stopDriver);

// One norvane for the tests of a group, started in a fresh HOME.
function sharedLaunch(options) {
  const shared = {};
  before(async () => {
    shared.app = await launch(options);
    await shared.app.waitForAppRoot();
  });
  after(() => shared.app?.close());
  return shared;
}

function tabBar(app) {
  return app.script(
    `const main = document.querySelector('[data-testid="main-content"]');
     const tabs = [...main.querySelectorAll('[role="tab"]')];
     return {
       shown: main.querySelector('[role="tablist"]') !== null,
       labels: tabs.map((tab) => tab.textContent),
       active: tabs.filter((tab) => tab.getAttribute('aria-selected') === 'true').map((tab) => tab.textContent),
     };`,
  );
}

const tabByLabel = (label) => By.xpath(`//main[@data-testid="main-content"]//*[@role="tab"][normalize-space(.)="${label}"]`);

function popupShown(app) {
  return app.script(`return document.querySelector('.theme-picker-popup') !== null`);
}

function themeChoice(app, label) {
  return elementSoon(app, By.xpath(`//div[contains(@class, "theme-picker-popup")]//button[normalize-space(.)="${label}"]`));
}

// The labels of the theme picker's buttons that show as selected.
function pressedThemeChoices(app) {
  return app.script(
    `return [...document.querySelectorAll('.theme-picker-popup button[aria-pressed="true"]')].map((button) => button.textContent)`,
  );
}

// Whether the window's background, as the page paints it, is a dark colour.
function backgroundIsDark(app) {
  return app.script(
    `const context = document.createElement('canvas').getContext('2d');
     context.fillStyle = getComputedStyle(document.querySelector('[data-testid="app-root"]')).backgroundColor;
     context.fillRect(0, 0, 1, 1);
     const [red, green, blue] = context.getImageData(0, 0, 1, 1).data;
     return Math.max(red, green, blue) < 128;`,
  );
}

async function chooseTheme(app, label) {
  if (!(await popupShown(app))) await (await activityItem(app, '主题')).click();
  await (await themeChoice(app, label)).click();
}

// Nothing on the page is still moving: transitions and entrance animations
// have run to their end.
function stillPage(app) {
  const probe = `return document.getAnimations().every((animation) => animation.playState !== 'running')`;
  return poll(async () => ((await app.script(probe)) ? true : undefined), 'animations ended');
}

describe('the window started with a document named on the command line', () => {
  const plan = { name: 'plan.md', folder: 'notes' };
  const shared = sharedLaunch({ args: [`${plan.folder}/${plan.name}`], home: { [`${plan.folder}/${plan.name}`]: '# Plan\n' } });
  const planPath = () => path.join(shared.app.home, plan.folder, plan.name);

  test('lays out the side panel, the main column and the status bar by their test ids', async (t) => {
    const { app } = shared;
    // 1200×800 window; the side panel shows the files tab at its default 256 px
    // beside the 48 px activity bar; the resizer takes 4 px; the status bar is
    // 28 px high.
    const cases = [
      { id: 'app-root', inside: null, rect: { x: 0, y: 0, width: 1200, height: 800 } },
      { id: 'sidebar', inside: 'app-root', rect: { x: 0, y: 0, width: 304, height: 800 } },
      { id: 'main-content', inside: 'app-root', rect: { x: 308, y: 0, width: 892, height: 800 } },
      { id: 'status-bar', inside: 'main-content', rect: { x: 308, y: 772, width: 892, height: 28 } },
      { id: 'zoom-out', inside: 'status-bar', text: '−' },
      { id: 'zoom-in', inside: 'status-bar', text: '+' },
      { id: 'encoding-button', inside: 'status-bar', text: 'UTF-8' },
    ];
    for (const { id, inside, rect, text } of cases) {
      await t.test(id, async () => {
        const element = await elementSoon(app, byTestId(id));
        const container = await app.script(
          `return arguments[0].parentElement.closest('[data-testid]')?.getAttribute('data-testid') ?? null`,
          element,
        );
        assert.equal(container, inside);
        if (rect) await expectSoon(() => element.getRect(), rect, `${id} placed`);
        if (text) assert.equal(await element.getText(), text);
      });
    }
  });

  test('opens the named file as the active tab, labelled with its name, in its folder', async () => {
    const { app } = shared;
    await expectSoon(() => tabBar(app), { shown: true, labels: [plan.name], active: [plan.name] }, 'the tab');
    const state = await storedState(app);
    assert.deepEqual(
      { openFiles: state.openFiles, activeFile: state.activeFile, currentDir: state.currentDir },
      { openFiles: [planPath()], activeFile: planPath(), currentDir: path.join(app.home, plan.folder) },
    );
    const close = await (await elementSoon(app, tabByLabel(plan.name))).findElement(By.css('button'));
    assert.equal(await close.getAttribute('aria-label'), `Close ${plan.name}`);
  });

  test('the theme picker sets the class "dark" and the colour scheme of the root element', async (t) => {
    const { app } = shared;
    assert.equal(await popupShown(app), false);
    await (await activityItem(app, '主题')).click();
    await expectSoon(() => popupShown(app), true, 'the popup open');
    assert.deepEqual(await pressedThemeChoices(app), ['系统'], 'the first start follows the system');
    const cases = [
      { label: '暗黑', id: 'dark', dark: true, scheme: 'dark' },
      { label: '玫瑰', id: 'rose', dark: false, scheme: 'rose' },
      { label: '藏青', id: 'navy', dark: true, scheme: 'navy' },
      { label: '明亮', id: 'light', dark: false, scheme: 'light' },
    ];
    for (const { label, id, dark, scheme } of cases) {
      await t.test(`${id} (${label})`, async () => {
        await (await themeChoice(app, label)).click();
        await expectSoon(() => rootTheme(app), { dark, scheme }, 'the root element');
        assert.deepEqual(await pressedThemeChoices(app), [label], 'only the choice shows as selected');
        assert.equal((await storedState(app)).activeTheme, id);
        assert.equal(await backgroundIsDark(app), dark, 'the painted background');
        assert.equal(await popupShown(app), true, 'the popup stays open after a choice');
      });
    }
    await t.test('a press outside the picker closes its popup', async () => {
      await app.session.actions().move({ origin: await elementSoon(app, byTestId('status-bar')), duration: 0 }).press().release().perform();
      await expectSoon(() => popupShown(app), false, 'the popup closed');
      assert.deepEqual(await rootTheme(app), { dark: false, scheme: 'light' }, 'the theme stays');
    });
  });

  test('screenshots of the window in the light and the dark theme', async (t) => {
    const { app } = shared;
    await mkdir(screenshotFolder, { recursive: true });
    const cases = [
      { label: '明亮', file: 'light.png', dark: false },
      { label: '暗黑', file: 'dark.png', dark: true },
    ];
    for (const { label, file, dark } of cases) {
      await t.test(file, async () => {
        await chooseTheme(app, label);
        await expectSoon(() => rootTheme(app), { dark, scheme: dark ? 'dark' : 'light' }, 'the theme applied');
        await (await activityItem(app, '主题')).click();
        await expectSoon(() => popupShown(app), false, 'the popup closed');
        // The pointer leaves the item, so its tooltip goes.
        await app.session.actions().move({ origin: await elementSoon(app, byTestId('main-content')), duration: 0 }).perform();
        await stillPage(app);
        const png = Buffer.from(await windowPicture(app), 'base64');
        assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
        assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1200, 800], 'the picture is the whole window');
        await writeFile(path.join(screenshotFolder, file), png);
      });
    }
    console.log(`screenshots: ${screenshotFolder}`);
  });

  test('tabs switch on a click and close with their close button', async (t) => {
    const { app } = shared;
    const newDocument = async () => (await elementSoon(app, By.css('button[title="新建文档"]'))).click();
    const select = async (label) => (await elementSoon(app, tabByLabel(label))).click();
    // The close button of an inactive tab shows only under the pointer.
    const close = async (label) => {
      const tab = await elementSoon(app, tabByLabel(label));
      await app.session.actions().move({ origin: tab, duration: 0 }).perform();
      await (await tab.findElement(By.css('button'))).click();
    };
    const first = '未保存文档1.md';
    const second = '未保存文档2.md';
    const steps = [
      { name: 'a new document opens as the last, active tab', act: newDocument, labels: [plan.name, first], active: first },
      { name: 'a second one takes the next number', act: newDocument, labels: [plan.name, first, second], active: second },
      { name: 'a click on the first tab activates it', act: () => select(plan.name), labels: [plan.name, first, second], active: plan.name },
      { name: 'a click on the middle tab activates it', act: () => select(first), labels: [plan.name, first, second], active: first },
      { name: 'closing the active middle tab activates its left neighbour', act: () => close(first), labels: [plan.name, second], active: plan.name },
      { name: 'closing an inactive tab keeps the active one', act: () => close(second), labels: [plan.name], active: plan.name },
      { name: 'the number of a closed document is free again', act: newDocument, labels: [plan.name, first], active: first },
      { name: 'a click on the first tab activates it again', act: () => select(plan.name), labels: [plan.name, first], active: plan.name },
      { name: 'closing the active first tab activates the new first', act: () => close(plan.name), labels: [first], active: first },
      { name: 'closing the last tab leaves no tab bar and no active document', act: () => close(first), labels: [], active: null },
    ];
    // The record names only documents on disk: an untitled text does not
    // outlive the page, so its tab must not come back empty after a restart.
    const storedOf = (label) => (label === plan.name ? planPath() : null);
    for (const { name, act, labels, active } of steps) {
      await t.test(name, async () => {
        await act();
        const shown = { shown: labels.length > 0, labels, active: active === null ? [] : [active] };
        await expectSoon(() => tabBar(app), shown, 'the tab bar');
        const { openFiles, activeFile } = await storedState(app);
        const stored = { openFiles: labels.map(storedOf).filter(Boolean), activeFile: active && storedOf(active) };
        assert.deepEqual({ openFiles, activeFile }, stored);
      });
    }
  });
});

describe('the settings and About dialogs', () => {
  const shared = sharedLaunch();
  const dialogs = () => shared.app.script(`return document.querySelectorAll('[role="dialog"]').length`);
  const dialog = () => elementSoon(shared.app, By.css('[role="dialog"]'));
  // The dialog's title: the element its aria-labelledby names.
  const dialogTitle = () =>
    shared.app.script(
      `const dialog = document.querySelector('[role="dialog"]');
       return document.getElementById(dialog.getAttribute('aria-labelledby')).textContent;`,
    );
  const open = async (label) => {
    await (await activityItem(shared.app, label)).click();
    await expectSoon(dialogs, 1, `the dialog opened by ${label}`);
  };
  // A point on the dimmed overlay, halfway between the window's left edge
  // and the dialog.
  const besideDialog = async () => {
    const { x, y, height } = await (await dialog()).getRect();
    return { x: Math.round(x / 2), y: Math.round(y + height / 2) };
  };

  test('About shows the product, its version, the description and the feedback picture', async () => {
    const { app } = shared;
    await open('关于');
    await stillPage(app);
    assert.equal(await dialogTitle(), 'Norvane');
    const text = await app.script(`return document.querySelector('[role="dialog"]').innerText`);
    const lines = text.split('\n').filter((line) => line.trim() !== '');
    assert.deepEqual(lines, [
      'NV',
      'Norvane',
      'v0.1.0',
      '一个简洁优雅的 Markdown 编辑器',
      '支持实时预览、多种编辑模式和丰富的导出功能',
      '联系作者',
      '扫描二维码关注公众号，反馈问题与建议',
    ]);
    const picture = await (await dialog()).findElement(By.css('img'));
    assert.equal(await picture.getAttribute('alt'), '公众号二维码');
    assert.equal(await picture.getAttribute('src'), 'norvane://localhost/qrcode.jpg');
    assert.deepEqual(await picture.getRect().then(({ width, height }) => [width, height]), [144, 144]);
    await app.session.actions().sendKeys(Key.ESCAPE).perform();
    await expectSoon(dialogs, 0, 'About closed');
  });

  for (const { name, item, inside, closeButton } of [
    { name: 'settings', item: '设置', inside: 'h2', closeButton: 'header button' },
    { name: 'About', item: '关于', inside: 'img', closeButton: 'button' },
  ]) {
    test(`the ${name} dialog closes on Escape, a press outside and its close button, not on a press inside`, async (t) => {
      const { app } = shared;
      const pointer = () => app.session.actions();
      const cases = [
        { how: 'the Escape key', closes: true, act: () => pointer().sendKeys(Key.ESCAPE).perform() },
        {
          how: 'a press on the overlay, before the button is released',
          closes: true,
          act: async () => pointer().move({ origin: Origin.VIEWPORT, ...(await besideDialog()), duration: 0 }).press().perform(),
          after: () => pointer().release().perform(),
        },
        { how: 'a click inside', closes: false, act: async () => (await (await dialog()).findElement(By.css(inside))).click() },
        {
          how: 'a press inside released outside',
          closes: false,
          act: async () => {
            const start = await (await dialog()).findElement(By.css(inside));
            const end = await besideDialog();
            await pointer().move({ origin: start, duration: 0 }).press().move({ origin: Origin.VIEWPORT, ...end, duration: 0 }).release().perform();
          },
        },
        { how: 'its close button', closes: true, act: async () => (await (await dialog()).findElement(By.css(closeButton))).click() },
      ];
      for (const { how, closes, act, after: settle } of cases) {
        await t.test(`${how} ${closes ? 'closes it' : 'leaves it open'}`, async () => {
          await open(item);
          await act();
          await framesDrawn(app);
          await expectSoon(dialogs, closes ? 0 : 1, 'dialogs shown');
          await settle?.();
          if (!closes) await pointer().sendKeys(Key.ESCAPE).perform();
          await expectSoon(dialogs, 0, 'no dialog left open');
        });
      }
    });
  }

  test('the language buttons switch every text at once, without a reload, and store the choice', async (t) => {
    const { app } = shared;
    // The texts that follow the language, read from the page.
    const texts = () =>
      app.script(
        `const dialog = document.querySelector('[role="dialog"]');
         return {
           title: document.getElementById(dialog.getAttribute('aria-labelledby')).textContent,
           tabs: [...dialog.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent),
           language: dialog.querySelector('[data-testid="language-setting"] span').textContent,
           pressed: [...dialog.querySelectorAll('[data-testid="language-setting"] button[aria-pressed="true"]')].map((button) => button.textContent),
           lines: document.getElementById('stats-lines').textContent,
         };`,
      );
    await open('设置');
    await app.script('window.sameDocument = true');
    assert.deepEqual(await texts(), { title: '编辑器设置', tabs: ['外观', '编辑'], language: '语言', pressed: ['中文'], lines: '0 行' });
    const cases = [
      {
        button: 'locale-en',
        locale: 'en',
        texts: { title: 'Editor Settings', tabs: ['Appearance', 'Editor'], language: 'Language', pressed: ['English'], lines: '0 lines' },
        activityBar: ['Files', 'Outline', 'Search', 'Theme', 'Settings', 'About'],
      },
      {
        button: 'locale-zh',
        locale: 'zh',
        texts: { title: '编辑器设置', tabs: ['外观', '编辑'], language: '语言', pressed: ['中文'], lines: '0 行' },
        activityBar: ['文件', '大纲', '搜索', '主题', '设置', '关于'],
      },
    ];
    for (const { button, locale, texts: expected, activityBar } of cases) {
      await t.test(locale, async () => {
        await (await elementSoon(app, byTestId(button))).click();
        await expectSoon(texts, expected, 'the texts');
        assert.deepEqual(await activityLabels(app), activityBar);
        assert.equal((await storedState(app)).locale, locale);
        assert.equal(await app.script('return window.sameDocument ?? false'), true, 'the page was not reloaded');
      });
    }
  });
});
