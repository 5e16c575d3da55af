// The application's look: teal accents on light surfaces.
import type { ThemeConfig } from 'ant-design-vue/es/config-provider/context';

const TEAL = '#0ea8a3';

export const appTheme: ThemeConfig = {
  token: {
    colorPrimary: TEAL,
    colorPrimaryHover: '#0c9691',
    colorPrimaryActive: '#0a8480',
    colorLink: TEAL,
    colorLinkHover: '#0c9691',
    colorLinkActive: '#0a8480',
    colorBorder: '#e2e8f0',
    borderRadius: 8,
  },
};
